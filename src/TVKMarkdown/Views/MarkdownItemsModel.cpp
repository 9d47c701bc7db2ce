/*
 * Brings the shown rows to a new list by replaying the steps of reconcile(), and serves them to
 * delegates through two roles. kinds_ runs parallel to items_ and is what reconciliation starts
 * from, so a step that inserts or removes rows changes both lists between its begin and end calls.
 */
#include "TVKMarkdown/Views/MarkdownItemsModel.h"

namespace TVKMarkdown {

namespace {

QString kindName(ItemKind kind) {
    switch (kind) {
    case ItemKind::Text:
        return QStringLiteral("text");
    case ItemKind::Table:
        return QStringLiteral("table");
    case ItemKind::Code:
        return QStringLiteral("code");
    case ItemKind::Image:
        return QStringLiteral("image");
    }
    Q_UNREACHABLE();
}

} // namespace

MarkdownItemsModel::MarkdownItemsModel(QObject *parent)
    : QAbstractListModel(parent) {}

void MarkdownItemsModel::apply(const MarkdownItems &displayed, qsizetype unchanged) {
    using Op = ReconcileStep::Op;
    const auto steps = reconcile(kinds_, displayed, unchanged);
    for (qsizetype s = 0; s < steps.size(); ++s) {
        const qsizetype i = steps.at(s).index;
        switch (steps.at(s).op) {
        case Op::Update:
            // reconcile() is given only the kinds of the shown rows, so an Update may name an
            // equal item; this check keeps such a row quiet.
            if (!(items_.at(i) == displayed.at(i))) {
                items_[i] = displayed.at(i);
                const QModelIndex at = index(int(i));
                // An Update leaves kinds_ as it is, so only the item role is announced.
                emit dataChanged(at, at, {ItemRole});
            }
            break;
        case Op::Replace:
            beginRemoveRows({}, int(i), int(i));
            items_.removeAt(i);
            kinds_.removeAt(i);
            // Views may read the model here, so both lists must already be one row shorter.
            endRemoveRows();
            beginInsertRows({}, int(i), int(i));
            items_.insert(i, displayed.at(i));
            kinds_.insert(i, itemKind(displayed.at(i)));
            endInsertRows();
            break;
        case Op::Append: {
            // The appends are the last steps before any removal: one insert for all of them.
            const qsizetype last = displayed.size() - 1;
            beginInsertRows({}, int(i), int(last));
            for (qsizetype a = i; a <= last; ++a) {
                items_.append(displayed.at(a));
                kinds_.append(itemKind(displayed.at(a)));
            }
            endInsertRows();
            // The loop's own step covers one append and this the rest: with i = 3 and last = 5,
            // three rows go in and s skips two more steps.
            s += last - i;
            break;
        }
        case Op::Remove:
            beginRemoveRows({}, int(i), int(i));
            items_.removeAt(i);
            kinds_.removeAt(i);
            endRemoveRows();
            break;
        }
    }
}

int MarkdownItemsModel::rowCount(const QModelIndex &parent) const {
    // A flat list: rows have no children.
    return parent.isValid() ? 0 : int(items_.size());
}

QVariant MarkdownItemsModel::data(const QModelIndex &index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const MarkdownItem &item = items_.at(index.row());
    switch (role) {
    case KindRole:
        return kindName(itemKind(item));
    case ItemRole:
        return QVariant::fromValue(item);
    default:
        return {};
    }
}

QHash<int, QByteArray> MarkdownItemsModel::roleNames() const {
    return {{KindRole, "kind"}, {ItemRole, "itemData"}};
}

} // namespace TVKMarkdown
