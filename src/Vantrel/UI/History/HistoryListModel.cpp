#include "Vantrel/UI/History/HistoryListModel.h"

#include "Vantrel/UI/History/HistoryCellViewModel.h"
#include "Vantrel/UI/MessageList/IdKeyedRows.h"

namespace Vantrel {

// The structural steps of one update, each between its begin and end signals.
class HistoryListModel::Steps {
public:
    Steps(HistoryListModel &model, const QList<Row> &next)
        : model_(model)
        , next_(next) {}

    const QList<QString> &ids() const { return model_.ids_; }

    void removeRows(int first, int last) {
        model_.beginRemoveRows({}, first, last);
        model_.ids_.remove(first, last - first + 1);
        model_.rows_.remove(first, last - first + 1);
        model_.endRemoveRows();
    }
    void moveRow(int from, int to) {
        model_.beginMoveRows({}, from, from, {}, to);
        model_.ids_.move(from, to);
        model_.rows_.move(from, to);
        model_.endMoveRows();
    }
    void insertRows(int first, int last) {
        model_.beginInsertRows({}, first, last);
        for (int row = first; row <= last; ++row) {
            model_.ids_.insert(row, next_.at(row).item.id);
            model_.rows_.insert(row, next_.at(row));
        }
        model_.endInsertRows();
    }

private:
    HistoryListModel &model_;
    const QList<Row> &next_;
};

HistoryListModel::HistoryListModel(QObject *parent)
    : QAbstractListModel(parent) {}

void HistoryListModel::setSections(const QList<HistorySection> &sections) {
    QList<Row> next;
    QList<QString> nextIds;
    QSet<QString> nextSet;
    for (const HistorySection &section : sections) {
        for (const HistoryItem &item : section.items) {
            // The sections hold an id once; a second one would break the rows' lookups.
            if (nextSet.contains(item.id))
                continue;
            nextSet.insert(item.id);
            nextIds.append(item.id);
            next.append(Row{item, section.title});
        }
    }
    QHash<QString, Row> previous;
    for (const Row &row : std::as_const(rows_))
        previous.insert(row.item.id, row);

    Steps steps(*this, next);
    removeRowsNotIn(steps, nextSet);
    reorderRowsById(steps, nextIds, previous);

    // Rows that stayed show their new section and search match; the date alone changes nothing shown.
    for (int row = 0; row < rows_.size(); ++row) {
        const Row &now = next.at(row);
        const auto was = previous.constFind(now.item.id);
        if (was == previous.cend())
            continue;
        QList<int> roles;
        if (was->section != now.section)
            roles << sectionRole;
        if (was->item.searchPreview != now.item.searchPreview)
            roles << searchPreviewRole << hasSearchPreviewRole;
        if (was->item.searchMessageID != now.item.searchMessageID)
            roles << searchMessageIdRole;
        rows_[row] = now;
        if (!roles.isEmpty())
            emit dataChanged(index(row), index(row), roles);
    }
}

void HistoryListModel::appendSections(const QList<HistorySection> &sections) {
    qsizetype count = 0;
    for (const HistorySection &section : sections)
        count += section.items.size();
    if (count == 0)
        return;
    const int first = int(rows_.size());
    beginInsertRows({}, first, int(first + count - 1));
    for (const HistorySection &section : sections) {
        for (const HistoryItem &item : section.items) {
            ids_.append(item.id);
            rows_.append(Row{item, section.title});
        }
    }
    endInsertRows();
}

int HistoryListModel::rowOf(const QString &conversationId) const {
    return int(ids_.indexOf(QStringLiteral("history_") + conversationId));
}

void HistoryListModel::removeConversation(const QString &conversationId) {
    const int row = rowOf(conversationId);
    if (row < 0)
        return;
    beginRemoveRows({}, row, row);
    ids_.remove(row);
    rows_.remove(row);
    endRemoveRows();
}

int HistoryListModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant HistoryListModel::data(const QModelIndex &index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = rows_.at(index.row());
    switch (role) {
    case itemIdRole:
        return row.item.id;
    case conversationIdRole:
        return row.item.conversationID;
    case sectionRole:
        return row.section;
    case searchPreviewRole:
        return row.item.searchPreview ? HistoryCellViewModel::trimmedLineBreaks(*row.item.searchPreview)
                                      : QString();
    case hasSearchPreviewRole:
        return row.item.searchPreview.has_value();
    case searchMessageIdRole:
        return row.item.searchMessageID.value_or(QString());
    default:
        return {};
    }
}

QHash<int, QByteArray> HistoryListModel::roleNames() const {
    return {
        {itemIdRole, "itemId"},
        {conversationIdRole, "conversationId"},
        {sectionRole, "section"},
        {searchPreviewRole, "searchPreview"},
        {hasSearchPreviewRole, "hasSearchPreview"},
        {searchMessageIdRole, "searchMessageId"},
    };
}

} // namespace Vantrel
