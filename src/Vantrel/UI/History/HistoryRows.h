#pragma once
// The history list's rows as values, and the work of a whole rebuild that runs on a worker: the
// search over the listed conversations' entries, their grouping into titled sections, and the plan
// that brings the rows the list shows to the new ones, so that the main thread only carries the plan
// out, a piece at a time.
#include "Vantrel/UI/History/HistorySections.h"

#include <QTimeZone>

namespace Vantrel {

// One row of the list: an item and its section's title (the view draws the headers from it).
struct HistoryRow {
    HistoryItem item;
    QString section;

    bool operator==(const HistoryRow &) const = default;
};

// The sections' items as rows; a second item of one id is left out (it would break the rows' lookups).
QList<HistoryRow> historyRows(const QList<HistorySection> &sections);

// The rows a list model shows, as a value any thread may read: the first `done` of `next`, then the
// rows of `old` from `from` on but those already moved up (`moved`, ascending). Rows at rest are all
// of `next`; a plan stopped half-way leaves its rows so far and the old rows it had yet to reach. It
// shares the model's lists, so taking it costs the main thread nothing however long they are; laying
// the rows out (list()) walks every one, which the worker that plans the next change does.
struct HistoryShownRows {
    QList<HistoryRow> next;
    qsizetype done = 0;
    QList<HistoryRow> old;
    qsizetype from = 0;
    QList<qsizetype> moved;

    HistoryShownRows() = default;
    // Rows at rest.
    HistoryShownRows(QList<HistoryRow> rows);
    HistoryShownRows(QList<HistoryRow> next, qsizetype done, QList<HistoryRow> old, qsizetype from,
                     QList<qsizetype> moved);

    // The rows in order; for rows at rest, the list they are.
    QList<HistoryRow> list() const;
};

// What brings the rows `from`, as a list model showed them at its `revision`, to `next`: for each
// next row the row of `from` it continues (-1 for a new one) and which of its shown roles change; for
// each row of `from` whether it stays. Both lists hold each id once.
struct HistoryRowsPlan {
    enum Change : quint8 { sectionChanged = 1, previewChanged = 2, messageChanged = 4 };

    quint64 revision = 0;
    QList<HistoryRow> from;
    QList<HistoryRow> next;
    QList<qsizetype> origins;
    QList<quint8> changes;
    QList<bool> stays;
};

// Any thread; lays the shown rows out.
HistoryRowsPlan planHistoryRows(const HistoryShownRows &from, quint64 revision, QList<HistoryRow> next);

// What a rebuild reads: the listed conversations' entries, the search text (empty for none), the day
// the titles are relative to in the zone that names them, and the rows shown with their revision.
struct HistoryRebuildInput {
    HistorySearchSnapshot entries;
    QString searchText;
    QTimeZone zone;
    QDate today;
    HistoryShownRows shown;
    quint64 revision = 0;
};

// The sections the rebuild publishes and the plan that shows them.
struct HistoryRebuild {
    QList<HistorySection> sections;
    HistoryRowsPlan plan;
};

// The whole rebuild, on a worker: the search matches on the pool's threads in parallel, and the
// titles come from a formatter made for this call. A stop requested meanwhile ends it early with a
// result nobody reads.
HistoryRebuild rebuildHistory(const HistoryRebuildInput &input, std::stop_token stop = {});

} // namespace Vantrel
