/*
 * Works out the new sections, their flat rows and the plan that leads from the shown rows to them.
 * A rebuild searches and groups the entries, titles the groups, flattens them and compares the
 * result with the shown rows by id. The input's revision passes through unchanged, so that the
 * model can tell whether its rows have changed since.
 */
#include "Vantrel/UI/History/HistoryRows.h"

#include <QHash>
#include <QSet>

namespace Vantrel {

QList<HistoryRow> historyRows(const QList<HistorySection> &sections) {
    QList<HistoryRow> rows;
    QSet<QString> listed;
    for (const HistorySection &section : sections) {
        for (const HistoryItem &item : section.items) {
            if (listed.contains(item.id))
                continue;
            listed.insert(item.id);
            rows.append(HistoryRow{item, section.title});
        }
    }
    return rows;
}

// `done` is taken from the member `next`, which is declared first and so already holds the rows.
HistoryShownRows::HistoryShownRows(QList<HistoryRow> rows)
    : next(std::move(rows))
    , done(next.size()) {}

HistoryShownRows::HistoryShownRows(QList<HistoryRow> next, qsizetype done, QList<HistoryRow> old,
                                   qsizetype from, QList<qsizetype> moved)
    : next(std::move(next))
    , done(done)
    , old(std::move(old))
    , from(from)
    , moved(std::move(moved)) {}

// Walks `moved` alongside the old rows, which works because both ascend. With done 2, five old
// rows, from 1 and moved 3, the result has 2 + 5 - 1 - 1 = 5 rows.
QList<HistoryRow> HistoryShownRows::list() const {
    if (done == next.size() && from == old.size())
        return next;
    QList<HistoryRow> rows;
    rows.reserve(done + old.size() - from - moved.size());
    for (qsizetype row = 0; row < done; ++row)
        rows.append(next.at(row));
    auto movedUp = moved.cbegin();
    for (qsizetype row = from; row < old.size(); ++row) {
        if (movedUp != moved.cend() && *movedUp == row)
            ++movedUp;
        else
            rows.append(old.at(row));
    }
    return rows;
}

// Example: from A B C to C A D, the origins are 2, 0 and -1, and B is the one row that does not
// stay. The id lookup relies on both lists holding an id once; with duplicates, two next rows
// could claim one old row.
HistoryRowsPlan planHistoryRows(const HistoryShownRows &from, quint64 revision, QList<HistoryRow> next) {
    HistoryRowsPlan plan{revision, from.list(), std::move(next), {}, {}, {}};
    QHash<QString, qsizetype> rowOf;
    rowOf.reserve(plan.from.size());
    for (qsizetype row = 0; row < plan.from.size(); ++row)
        rowOf.insert(plan.from.at(row).item.id, row);
    plan.stays.fill(false, plan.from.size());
    plan.origins.reserve(plan.next.size());
    plan.changes.reserve(plan.next.size());
    for (const HistoryRow &row : std::as_const(plan.next)) {
        const qsizetype origin = rowOf.value(row.item.id, -1);
        plan.origins.append(origin);
        quint8 changes = 0;
        if (origin >= 0) {
            plan.stays[origin] = true;
            const HistoryRow &was = plan.from.at(origin);
            if (was.section != row.section)
                changes |= HistoryRowsPlan::sectionChanged;
            if (was.item.searchPreview != row.item.searchPreview)
                changes |= HistoryRowsPlan::previewChanged;
            if (was.item.searchMessageID != row.item.searchMessageID)
                changes |= HistoryRowsPlan::messageChanged;
        }
        plan.changes.append(changes);
    }
    return plan;
}

HistoryRebuild rebuildHistory(const HistoryRebuildInput &input, std::stop_token stop) {
    const QList<HistoryDayRun> runs = searchHistoryByDay(input.entries, input.searchText, stop);
    HistoryRebuild rebuild;
    // A stopped search may have covered just part of the entries, so its runs are dropped and the
    // result stays empty.
    if (stop.stop_requested())
        return rebuild;
    // Formatters serve one thread at a time: this one is the call's own.
    const HistoryDateFormatter formatter(input.zone);
    appendHistoryDayRuns(rebuild.sections, runs, HistorySectionTitles(formatter, input.today));
    rebuild.plan = planHistoryRows(input.shown, input.revision, historyRows(rebuild.sections));
    return rebuild;
}

} // namespace Vantrel
