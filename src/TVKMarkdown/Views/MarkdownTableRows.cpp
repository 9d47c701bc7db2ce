/*
 * Turns a Markdown table into rows of cell strings for the table's view. A new table or a new cap
 * leads to reload(), which builds the wanted rows from table_ and then brings rows_ to them,
 * differing rows first and the tail after. changed() comes last, when the rows and the column
 * count taken from the first of them are settled.
 */
#include "TVKMarkdown/Views/MarkdownTableRows.h"

#include "TVKMarkdown/Views/StyledTextDocument.h"

namespace TVKMarkdown {

namespace {

QStringList texts(const QList<MarkdownTable::Cell> &cells) {
    QStringList list;
    list.reserve(cells.size());
    for (const auto &cell : cells)
        list.append(cell.shownText());
    return list;
}

} // namespace

MarkdownTableRows::MarkdownTableRows(QObject *parent)
    : QAbstractListModel(parent) {}

QVariant MarkdownTableRows::itemData() const {
    return table_ ? QVariant::fromValue(MarkdownItem{*table_}) : QVariant();
}

void MarkdownTableRows::setItemData(const QVariant &data) {
    const auto item = data.value<MarkdownItem>();
    const auto *table = std::get_if<MarkdownTable>(&item.value);
    // A value that holds no table is ignored, so the earlier table stays.
    if (!table || table_ == *table)
        return;
    table_ = *table;
    reload();
}

void MarkdownTableRows::setMaxLines(int maxLines) {
    if (maxLines == maxLines_)
        return;
    maxLines_ = maxLines;
    reload();
}

void MarkdownTableRows::reload() {
    // A cap set before the first table is only stored; that table's reload applies it.
    if (!table_)
        return; // the rows shown stay
    QList<QStringList> rows{texts(table_->head.cells)};
    for (const auto &row : table_->body.rows) {
        // rows already holds the header, so a cap of 3 gives the header and two body rows.
        if (maxLines_ > 0 && rows.size() >= maxLines_)
            break;
        rows.append(texts(row.cells));
    }
    // With 4 rows shown and 6 wanted, rows 0 to 3 are compared here and 4 and 5 are inserted
    // below; with 2 wanted, rows 2 and 3 are removed.
    const qsizetype kept = std::min(rows.size(), rows_.size());
    for (qsizetype i = 0; i < kept; ++i) {
        if (rows_.at(i) != rows.at(i)) {
            rows_[i] = rows.at(i);
            // The header role depends only on the row number, so it is not listed.
            emit dataChanged(index(int(i)), index(int(i)), {CellsRole, WrapsAnywhereRole});
        }
    }
    if (rows.size() > rows_.size()) {
        beginInsertRows({}, int(rows_.size()), int(rows.size() - 1));
        rows_.append(rows.mid(rows_.size()));
        endInsertRows();
    } else if (rows.size() < rows_.size()) {
        beginRemoveRows({}, int(rows.size()), int(rows_.size() - 1));
        rows_.resize(rows.size());
        endRemoveRows();
    }
    emit changed();
}

int MarkdownTableRows::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant MarkdownTableRows::data(const QModelIndex &index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    if (role == CellsRole)
        return rows_.at(index.row());
    if (role == HeaderRole)
        return index.row() == 0;
    // One flag per cell in cell order, worked out at each request and not stored.
    if (role == WrapsAnywhereRole) {
        QVariantList anywhere;
        for (const QString &cell : rows_.at(index.row()))
            anywhere.append(hasLongRun(cell));
        return anywhere;
    }
    return {};
}

QHash<int, QByteArray> MarkdownTableRows::roleNames() const {
    return {{CellsRole, "cells"}, {HeaderRole, "header"}, {WrapsAnywhereRole, "wrapsAnywhere"}};
}

} // namespace TVKMarkdown
