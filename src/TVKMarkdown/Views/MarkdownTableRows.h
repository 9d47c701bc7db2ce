#pragma once
// The rows a table item view shows, as a list model: the header, then the body rows, capped by
// maxLines rows in all (0: no cap). A new
// table updates the rows that differ in place, appends rows and removes rows from the end, so a table that
// grows while it streams keeps its row views and an equal table changes nothing. Main thread.
#include "TVKMarkdown/MarkdownResult.h"

#include <QAbstractListModel>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace TVKMarkdown {

class MarkdownTableRows : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant itemData READ itemData WRITE setItemData NOTIFY changed)
    Q_PROPERTY(int maxLines READ maxLines WRITE setMaxLines NOTIFY changed)
    // Cells of the header row: the columns the inner vertical lines separate.
    Q_PROPERTY(int columnCount READ columnCount NOTIFY changed)

public:
    // WrapsAnywhereRole: per cell, whether its view wraps it anywhere, not at word boundaries. A
    // cell's view lays its text out line by line, each line looking ahead for a break opportunity,
    // which in a long run is the run's end: a cell holding one (hasLongRun) costs time quadratic in
    // its length unless it may break anywhere. Its words may then break too.
    enum Role { CellsRole = Qt::UserRole + 1, HeaderRole, WrapsAnywhereRole };

    explicit MarkdownTableRows(QObject *parent = nullptr);

    QVariant itemData() const;
    void setItemData(const QVariant &data);
    int maxLines() const { return maxLines_; }
    void setMaxLines(int maxLines);
    int columnCount() const { return rows_.isEmpty() ? 0 : int(rows_.first().size()); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void changed();

private:
    void reload();

    std::optional<MarkdownTable> table_;
    int maxLines_ = 0;
    QList<QStringList> rows_;
};

} // namespace TVKMarkdown
