#pragma once
// The item of one row of the items model, for its item view. The item view column makes one for each
// item view and tells it when its row moves or changes; the feeders read it here in C++: a streamed
// reply changes its last row on every update, and handing the item through a script property would
// wrap it in a new script value each time, garbage that starts the QML engine's collections, which
// mark every item view. Main thread.
#include "TVKMarkdown/Views/MarkdownItemsModel.h"

#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace TVKMarkdown {

class MarkdownItemSource : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the item view column")
    // The item for QML: a new script value on every change, so only for items that seldom change.
    Q_PROPERTY(QVariant itemData READ itemData NOTIFY itemChanged)

public:
    MarkdownItemSource(const MarkdownItemsModel *model, int row, QObject *parent = nullptr);

    void setRow(int row);
    // Reads the row's item again after the model changed it.
    void refresh();

    // Empty outside the model's rows.
    const MarkdownItem &item() const { return item_; }
    QVariant itemData() const { return QVariant::fromValue(item_); }

signals:
    void itemChanged();

private:
    QPointer<const MarkdownItemsModel> model_;
    int row_ = -1;
    MarkdownItem item_;
};

} // namespace TVKMarkdown
