#pragma once
// The items a Markdown view shows, as a list model whose rows are the item views. A new list of items
// is brought in by reconciliation (ItemReconciliation.h): a row whose class stays is kept and gets
// dataChanged only when its item differs, a row whose class changes is removed and inserted again (so
// its delegate is made anew for the new class), rows are appended at the end and removed from the
// end. After the first fill the model is never reset.
#include "TVKMarkdown/Views/ItemReconciliation.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

namespace TVKMarkdown {

class MarkdownItemsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its Markdown view")

public:
    enum Role {
        KindRole = Qt::UserRole + 1, // "text", "table", "code" or "image": the delegate's class
        ItemRole,                    // the MarkdownItem itself, for the item views
    };

    explicit MarkdownItemsModel(QObject *parent = nullptr);

    // Shows `displayed`, whose first `unchanged` items are known to be those shown.
    void apply(const MarkdownItems &displayed, qsizetype unchanged = 0);

    const MarkdownItems &items() const { return items_; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    MarkdownItems items_;
    QList<ItemKind> kinds_; // of items_
};

} // namespace TVKMarkdown
