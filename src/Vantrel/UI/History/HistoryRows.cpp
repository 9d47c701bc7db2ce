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

HistoryRowsPlan planHistoryRows(QList<HistoryRow> from, quint64 revision, QList<HistoryRow> next) {
    HistoryRowsPlan plan{revision, std::move(from), std::move(next), {}, {}, {}};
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
    if (stop.stop_requested())
        return rebuild;
    // Formatters serve one thread at a time: this one is the call's own.
    const HistoryDateFormatter formatter(input.zone);
    appendHistoryDayRuns(rebuild.sections, runs, HistorySectionTitles(formatter, input.today));
    rebuild.plan = planHistoryRows(input.shown, input.revision, historyRows(rebuild.sections));
    return rebuild;
}

} // namespace Vantrel
