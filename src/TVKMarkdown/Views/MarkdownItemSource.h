#pragma once
// The item of one row of the items model, for its item view. The feeders read it here in C++ when
// the row changes: a streamed reply changes its last row on every update, and handing the item
// through a script property would wrap it in a new script value each time, garbage that starts the
// QML engine's collections, which mark every item view. Main thread.
#include "TVKMarkdown/Views/MarkdownItemsModel.h"

#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace TVKMarkdown {

class MarkdownItemSource : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(TVKMarkdown::MarkdownItemsModel *model READ model WRITE setModel NOTIFY inputChanged)
    Q_PROPERTY(int row READ row WRITE setRow NOTIFY inputChanged)
    // The item for QML: a new script value on every change, so only for items that seldom change.
    Q_PROPERTY(QVariant itemData READ itemData NOTIFY itemChanged)

public:
    explicit MarkdownItemSource(QObject *parent = nullptr);

    MarkdownItemsModel *model() const { return model_; }
    void setModel(MarkdownItemsModel *model);
    int row() const { return row_; }
    void setRow(int row);

    // Empty outside the model's rows.
    const MarkdownItem &item() const { return item_; }
    QVariant itemData() const { return QVariant::fromValue(item_); }

signals:
    void inputChanged();
    void itemChanged();

private:
    void read();

    QPointer<MarkdownItemsModel> model_;
    int row_ = -1;
    MarkdownItem item_;
};

} // namespace TVKMarkdown
