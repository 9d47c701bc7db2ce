#pragma once
// The history's sections as one flat list for the view: a row per item with its section's title
// (the view draws the headers from it). It changes by plans made on a worker (HistoryRowsPlan), which
// it carries out from the top down a piece per turn of the event loop, so a list of any length never
// holds the main thread for long; and by a page's rows added at the end. Rows are known by id, so a
// new page, a conversation brought to the top, a search that keeps some rows or a deletion is an
// insert, a move or a remove, and a rename sends nothing (titles come through the rows' cell view
// models). While a plan is carried out the rows are its rows so far followed by those of the old
// rows it has yet to reach, each step between its begin and end signals; a plan stopped half-way
// leaves them so, as they are, until the next plan or change. Main thread.
#include "Vantrel/UI/History/HistoryRows.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

#include <chrono>

namespace Vantrel {

class HistoryListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the history's view model")

public:
    enum Role {
        itemIdRole = Qt::UserRole + 1,
        conversationIdRole,
        sectionRole,
        searchPreviewRole,
        hasSearchPreviewRole,
        searchMessageIdRole,
    };

    // How long one piece of a plan may hold the main thread, the view's handling of its signals aside.
    static constexpr std::chrono::milliseconds pieceTime{2};

    explicit HistoryListModel(QObject *parent = nullptr);

    // The rows shown, as a value sharing the model's lists, and their revision, which every change of
    // them moves on: what the next plan is made from.
    HistoryShownRows rows() const;
    quint64 revision() const { return revision_; }

    // Takes a plan made from the rows at this revision and does none of it yet; false, taking
    // nothing, for a plan made from other rows. A plan under way stops first (stopUpdate()).
    bool beginUpdate(HistoryRowsPlan plan);
    // Carries out at most `steps` more steps of the plan under way (a row kept, moved, inserted or
    // removed is one step); true once the plan is over, which also emits updated().
    bool advanceUpdate(qsizetype steps);
    // Carries out the plan under way a piece now and a piece per later turn, each piece at most about
    // pieceTime, until it is over.
    void runUpdate();
    // Stops the plan under way where it stands: the rows stay its rows so far, then the old rows it
    // has yet to reach. Nothing is copied: the next plan lays them out on its worker.
    void stopUpdate();
    // Whether a plan is under way: begun, and neither over nor stopped.
    bool updating() const { return plan_ && !plan_->stopped; }

    // Adds the sections' items after the last row, in one insert: the sections that follow the ones
    // shown (the first may continue the last one's title), holding no id the rows hold.
    void appendSections(const QList<HistorySection> &sections);

    // The row of a conversation; -1 when it is not listed.
    Q_INVOKABLE int rowOf(const QString &conversationId) const;
    // Takes a row out at once (a swipe delete that succeeded), before the repository's list says so.
    Q_INVOKABLE void removeConversation(const QString &conversationId);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    // A plan is over: the rows are its next rows.
    void updated();

private:
    // A plan under way: next rows up to `done` are shown, then the old rows from `from` on, except
    // those already moved up (`moved`, ascending).
    struct Progress {
        HistoryRowsPlan plan;
        qsizetype done = 0;
        qsizetype from = 0;
        QList<qsizetype> moved;
        // Rows whose roles changed, not told yet: first..last, all with the same changes.
        qsizetype changedFirst = -1;
        qsizetype changedLast = -1;
        quint8 changes = 0;
        quint64 piece = 0;
        // Stopped half-way: the rows shown until a plan or change replaces it.
        bool stopped = false;
    };

    const HistoryRow &rowAt(qsizetype row) const;
    qsizetype count() const;
    // The shown row of the old row `old` (not moved, at or after `from`).
    qsizetype shownRowOfOld(qsizetype old) const;
    void noteChanges(qsizetype row, quint8 changes);
    void tellChanges();
    void finishUpdate();
    // Makes the rows of a stopped plan the rows at rest, for a change made here.
    void settle();
    // Drops the plan, once the rows hold what it has shown of it.
    void endPlan();
    void runPiece(quint64 piece);

    QList<HistoryRow> rows_;
    quint64 revision_ = 0;
    std::optional<Progress> plan_;
    quint64 pieces_ = 0;
};

} // namespace Vantrel
