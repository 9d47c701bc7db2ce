#pragma once
// Brings the rows of a list model, each known by an id, to a new order of ids with the signals a
// view animates well: rows that go are removed a contiguous run at a time from the bottom up, a row
// that stays but stands elsewhere moves up on its own, and new ids come in as runs. So a page added
// at the end is one insert, a row brought to the top one move, a deleted row one remove, and no
// change ever resets the model.
//
// Rows is the model's side: ids() gives the ids in row order (each once; the reference stays
// valid while the rows change), and removeRows(first, last), moveRow(from, to) and
// insertRows(first, last) (the next ids at first..last) each send their begin and end signals
// around their change of ids() and of whatever the model keeps beside it.
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

namespace Vantrel {

// nextIds holds each id once; kept tells which of them the rows held before (and hold after the
// removals).
template <typename Rows, typename Kept>
void reorderRowsById(Rows &rows, const QList<QString> &nextIds, const Kept &kept) {
    const QList<QString> &ids = rows.ids();
    for (qsizetype target = 0; target < nextIds.size();) {
        const QString &id = nextIds.at(target);
        if (target < ids.size() && ids.at(target) == id) {
            ++target;
            continue;
        }
        if (kept.contains(id)) {
            rows.moveRow(int(ids.indexOf(id, target + 1)), int(target));
            ++target;
            continue;
        }
        qsizetype end = target + 1;
        while (end < nextIds.size() && !kept.contains(nextIds.at(end)))
            ++end;
        rows.insertRows(int(target), int(end - 1));
        target = end;
    }
}

// Removes, from the bottom up, the runs of rows whose id next does not hold.
template <typename Rows, typename Next>
void removeRowsNotIn(Rows &rows, const Next &next) {
    const QList<QString> &ids = rows.ids();
    for (int row = int(ids.size()) - 1; row >= 0;) {
        if (next.contains(ids.at(row))) {
            --row;
            continue;
        }
        int first = row;
        while (first > 0 && !next.contains(ids.at(first - 1)))
            --first;
        rows.removeRows(first, row);
        row = first - 1;
    }
}

} // namespace Vantrel
