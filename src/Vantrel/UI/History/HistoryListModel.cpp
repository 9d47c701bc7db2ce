/*
 * Plays a prepared plan back as the insert, remove, move and data signals of a Qt list model, in
 * pieces that leave the event loop time for other work. beginUpdate() takes a plan only if it was
 * made from the current revision; runUpdate() then runs pieces that walk the next rows and the old
 * rows together from the top. Between steps rowAt() and count() answer from both lists at once, so
 * the view's row numbers stay right. Direct changes first lay an unfinished plan out into rows_,
 * and every change of the rows moves revision_ on, which makes plans from earlier rows refusable.
 */
#include "Vantrel/UI/History/HistoryListModel.h"

#include "Platform/Async/Worker.h"
#include "Vantrel/UI/History/HistoryCellViewModel.h"

#include <QElapsedTimer>

#include <algorithm>

namespace Vantrel {

namespace {

// Steps between two looks at the clock while a piece runs.
constexpr qsizetype stepsPerLook = 64;

// A preview change names two roles, since both are read from the same optional: flags 3 give the
// section, the preview and whether there is one.
QList<int> rolesOf(quint8 changes) {
    QList<int> roles;
    if (changes & HistoryRowsPlan::sectionChanged)
        roles << HistoryListModel::sectionRole;
    if (changes & HistoryRowsPlan::previewChanged)
        roles << HistoryListModel::searchPreviewRole << HistoryListModel::hasSearchPreviewRole;
    if (changes & HistoryRowsPlan::messageChanged)
        roles << HistoryListModel::searchMessageIdRole;
    return roles;
}

} // namespace

HistoryListModel::HistoryListModel(QObject *parent)
    : QAbstractListModel(parent) {}

HistoryShownRows HistoryListModel::rows() const {
    if (!plan_)
        return rows_;
    const Progress &p = *plan_;
    return {p.plan.next, p.done, p.plan.from, p.from, p.moved};
}

// The stop comes before the revision check, so a refused plan still leaves the earlier one
// stopped, with its rows shown as they stand. Stopping does not move the revision on, so a plan
// made from the rows after the last piece still fits.
bool HistoryListModel::beginUpdate(HistoryRowsPlan plan) {
    stopUpdate();
    if (plan.revision != revision_)
        return false;
    // A stopped plan's rows are this plan's old rows, laid out by the worker that made it.
    if (plan_)
        Platform::releaseOnWorker(std::move(*plan_));
    // Needs no signal: with done and from both at 0, the rows shown are the whole of the plan's
    // old list, which are the rows already on show.
    plan_.emplace().plan = std::move(plan);
    return true;
}

// Example: old A B C D, next D A C. D moves from row 3 to 0, A is kept, B is removed at row 2, C
// is kept, and D's old place is passed over. Removes, inserts and moves all happen at or below
// `done`, so the row numbers of changes still to be told, all above it, stay right.
bool HistoryListModel::advanceUpdate(qsizetype steps) {
    if (!updating())
        return true;
    Progress &p = *plan_;
    const QList<HistoryRow> &from = p.plan.from;
    const QList<HistoryRow> &next = p.plan.next;
    // Moves on before the first signal of the piece, so a plan made from the rows before it will
    // be refused.
    ++revision_;
    while (steps > 0) {
        // An old row moved up earlier is passed over where it stood.
        if (!p.moved.isEmpty() && p.moved.first() == p.from) {
            p.moved.removeFirst();
            ++p.from;
            continue;
        }
        // Old rows that go, as one run (a row moved up stays, so none lies inside it).
        if (p.from < from.size() && !p.plan.stays.at(p.from)) {
            qsizetype end = p.from + 1;
            while (end < from.size() && !p.plan.stays.at(end) && end - p.from < steps)
                ++end;
            // The old rows not yet reached start right at row `done`: with done 2, from 5 and end
            // 8, rows 2 to 4 go. Here and below the counters change between the begin and end
            // signals, because rowCount() is computed from them.
            beginRemoveRows({}, int(p.done), int(p.done + end - p.from - 1));
            steps -= end - p.from;
            p.from = end;
            endRemoveRows();
            continue;
        }
        // Each old row that stays has its next row, so by now the old rows are used up too.
        if (p.done == next.size())
            break;
        const qsizetype origin = p.plan.origins.at(p.done);
        if (origin < 0) {
            // New rows, as one run.
            qsizetype end = p.done + 1;
            while (end < next.size() && p.plan.origins.at(end) < 0 && end - p.done < steps)
                ++end;
            beginInsertRows({}, int(p.done), int(end - 1));
            steps -= end - p.done;
            p.done = end;
            endInsertRows();
            continue;
        }
        if (origin != p.from) {
            // A row that stays but stood further down moves up on its own.
            const qsizetype shown = shownRowOfOld(origin);
            // The old row at `from` stays and has not moved, so it stands between: `shown` is at
            // least done + 1. Qt refuses a move of a row onto its own place.
            beginMoveRows({}, int(shown), int(shown), {}, int(p.done));
            p.moved.insert(std::lower_bound(p.moved.begin(), p.moved.end(), origin), origin);
            ++p.done;
            endMoveRows();
        } else {
            ++p.done;
            ++p.from;
        }
        noteChanges(p.done - 1, p.plan.changes.at(p.done - 1));
        --steps;
    }
    // Told before the turn ends, or the view would go on drawing old values until the next piece.
    tellChanges();
    // Both ends count: turning A B into B A with 2 steps shows both next rows, yet B's old place
    // is still to be passed over, so the plan ends with the next call.
    if (p.done < next.size() || p.from < from.size())
        return false;
    finishUpdate();
    return true;
}

void HistoryListModel::runUpdate() {
    if (!updating())
        return;
    // The number comes from the model, not the plan, so a queued call left from an earlier run or
    // a replaced plan no longer matches and does nothing.
    plan_->piece = ++pieces_;
    runPiece(plan_->piece);
}

void HistoryListModel::runPiece(quint64 piece) {
    if (!updating() || plan_->piece != piece)
        return; // stopped, or replaced by a later plan
    QElapsedTimer timer;
    timer.start();
    // The clock is read after the steps, so even a slow piece gets some of the plan done.
    while (!advanceUpdate(stepsPerLook)) {
        if (timer.nsecsElapsed() >= std::chrono::nanoseconds(pieceTime).count()) {
            // Painting, input and timers have their turn before the next piece.
            QMetaObject::invokeMethod(
                this, [this, piece] { runPiece(piece); }, Qt::QueuedConnection);
            return;
        }
    }
}

void HistoryListModel::stopUpdate() {
    if (!updating())
        return;
    tellChanges();
    // The plan is only marked, not dropped, because rowAt() and count() still read the shown rows
    // from it.
    plan_->stopped = true;
}

void HistoryListModel::settle() {
    stopUpdate();
    if (!plan_)
        return;
    // Sends no signal, since the same rows are only stored differently. It must come before
    // endPlan(), which gives the plan's lists away.
    rows_ = rows().list();
    endPlan();
}

void HistoryListModel::finishUpdate() {
    rows_ = plan_->plan.next;
    // The plan is gone before updated() goes out, so a slot may begin the next one.
    endPlan();
    emit updated();
}

void HistoryListModel::endPlan() {
    // The old rows usually lose their last reference here: tens of thousands of strings, freed on a
    // worker rather than in the main thread's turn.
    Platform::releaseOnWorker(std::move(*plan_));
    plan_.reset();
    ++revision_;
}

// Finds the old row behind a shown one by stepping over the rows moved up. With done 2, from 1 and
// moved 3, shown row 3 is old row 2, and shown row 4 first gives 3, then 4. This needs `moved` in
// ascending order, as each step may reach the next moved row.
const HistoryRow &HistoryListModel::rowAt(qsizetype row) const {
    if (!plan_)
        return rows_.at(row);
    const Progress &p = *plan_;
    if (row < p.done)
        return p.plan.next.at(row);
    qsizetype old = p.from + (row - p.done);
    for (const qsizetype moved : p.moved) {
        if (moved > old)
            break;
        ++old;
    }
    return p.plan.from.at(old);
}

qsizetype HistoryListModel::count() const {
    if (!plan_)
        return rows_.size();
    const Progress &p = *plan_;
    return p.done + (p.plan.from.size() - p.from) - p.moved.size();
}

// The inverse of rowAt() for old rows: with the same numbers, old row 4 is shown at 2 + 3 - 1 = 4.
qsizetype HistoryListModel::shownRowOfOld(qsizetype old) const {
    const Progress &p = *plan_;
    const auto movedBefore = std::lower_bound(p.moved.cbegin(), p.moved.cend(), old) - p.moved.cbegin();
    return p.done + (old - p.from) - movedBefore;
}

// Neighbouring rows with equal flags share one signal: rows 4, 5 and 6 with a new section are told
// as 4 to 6. An unchanged row ends the run.
void HistoryListModel::noteChanges(qsizetype row, quint8 changes) {
    Progress &p = *plan_;
    if (changes != 0 && changes == p.changes && row == p.changedLast + 1) {
        p.changedLast = row;
        return;
    }
    tellChanges();
    if (changes == 0)
        return;
    p.changedFirst = p.changedLast = row;
    p.changes = changes;
}

void HistoryListModel::tellChanges() {
    Progress &p = *plan_;
    if (p.changes == 0)
        return;
    // The flags are cleared before the signal, so a call made from a slot does not tell the same
    // run again.
    const QList<int> roles = rolesOf(std::exchange(p.changes, 0));
    emit dataChanged(index(int(p.changedFirst)), index(int(p.changedLast)), roles);
    p.changedFirst = p.changedLast = -1;
}

void HistoryListModel::appendSections(const QList<HistorySection> &sections) {
    settle();
    qsizetype count = 0;
    for (const HistorySection &section : sections)
        count += section.items.size();
    // An insert of no rows has no valid last row, so it must not be begun. Otherwise 5 items after
    // 40 rows are rows 40 to 44.
    if (count == 0)
        return;
    const int first = int(rows_.size());
    beginInsertRows({}, first, int(first + count - 1));
    for (const HistorySection &section : sections) {
        for (const HistoryItem &item : section.items)
            rows_.append(HistoryRow{item, section.title});
    }
    ++revision_;
    endInsertRows();
}

int HistoryListModel::rowOf(const QString &conversationId) const {
    const QString id = QStringLiteral("history_") + conversationId;
    const qsizetype rows = count();
    for (qsizetype row = 0; row < rows; ++row) {
        if (rowAt(row).item.id == id)
            return int(row);
    }
    return -1;
}

void HistoryListModel::removeConversation(const QString &conversationId) {
    // The row is taken out of rows_, which holds the shown rows only once a plan has been settled.
    // This ends a plan under way even if the conversation is not listed.
    settle();
    const int row = rowOf(conversationId);
    if (row < 0)
        return;
    beginRemoveRows({}, row, row);
    rows_.remove(row);
    ++revision_;
    endRemoveRows();
}

int HistoryListModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(count());
}

QVariant HistoryListModel::data(const QModelIndex &index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const HistoryRow &row = rowAt(index.row());
    switch (role) {
    case itemIdRole:
        return row.item.id;
    case conversationIdRole:
        return row.item.conversationID;
    case sectionRole:
        return row.section;
    case searchPreviewRole:
        // A missing preview reads as an empty string; the next role tells it from a preview that
        // is empty.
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
