#pragma once
// The scroll lock on a QML ListView, reached through its adaptor (MessageListAdaptor): the list's
// margins are its insets, positions count from its originY, the moves set contentY (the quick 0.1 s
// one and the list's own as animations of it).
// Every move the lock asks for waits for the window's next frame: after the animations have run,
// the list is laid out and the move is made from fresh geometry, at most once per frame; while the
// lock holds and the user does not touch the list, a frame whose geometry changed re-pins it. The
// user's drag wins at once: it stops a running move and drops what was waiting. Main thread.
#include "Vantrel/UI/MessageList/ListScroller.h"
#include "Vantrel/UI/MessageList/ListViewAdaptor.h"
#include "Vantrel/UI/MessageList/ScrollLockMachine.h"

#include <QAbstractItemModel>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QVariantAnimation>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace Vantrel {

class MessageListScroller : public QObject, public ListScroller, private ScrollSurface {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Vantrel::ListViewAdaptor *list READ list WRITE setList NOTIFY listChanged)
    // The top padding lives in the content (a header) rather than in the top margin.
    Q_PROPERTY(bool insetsInContent MEMBER insetsInContent_ NOTIFY insetsInContentChanged)
    Q_PROPERTY(bool canScrollToTop READ canScrollToTop WRITE setCanScrollToTop NOTIFY lockChanged)
    // "bottom", "lastItemTop" or "" (for the views and tests).
    Q_PROPERTY(QString lockName READ lockName NOTIFY lockChanged)
    Q_PROPERTY(bool scrollingToTop READ scrollingToTop NOTIFY lockChanged)
    // The rows are hidden from the screen reader until the last row first shows.
    Q_PROPERTY(bool rowsRevealed READ rowsRevealed NOTIFY rowsRevealedChanged)

public:
    explicit MessageListScroller(QObject *parent = nullptr);
    ~MessageListScroller() override;

    ListViewAdaptor *list() const { return list_; }
    void setList(ListViewAdaptor *list);
    bool canScrollToTop() const { return machine_.canScrollToTop; }
    void setCanScrollToTop(bool can);
    QString lockName() const;
    bool scrollingToTop() const { return machine_.isScrollingToTop(); }
    const ScrollLockMachine &machine() const { return machine_; }
    bool rowsRevealed() const { return rowsRevealed_; }
    // A move of the lock or to the top runs (animated); the lock holds once it lands.
    bool isAnimating() const { return animation_.state() == QAbstractAnimation::Running; }

    // ListScroller
    std::optional<ScrollLock> lock() const override { return machine_.lock(); }
    void lockScroll(std::optional<ScrollLock> lock, ScrollAnimation animation) override;
    void scrollToRow(int index) override;

    // Ctrl+Home and the top bar: to the top, unless the list refuses.
    Q_INVOKABLE void scrollToTop();
    // The distance from the visible area to the end of the content, fresh.
    Q_INVOKABLE double distanceToBottom();
    // A row is about to show, made or re-bound to a row of the model: its positioners lay out now,
    // so the list places it, and every row below, by the height of what it shows rather than that of
    // the message it showed before. The first time the last row shows, the rows are revealed to the
    // screen reader; on the next turn, when the content runs under the bottom inset, a reorder event
    // (Qt's nearest to a layout change) names that row, so that the reader moves to the latest
    // message, and readerPointedAt(row) tells the views.
    Q_INVOKABLE void rowWillShow(int index, QQuickItem *row);

signals:
    void listChanged();
    void insetsInContentChanged();
    void lockChanged();
    void rowsRevealedChanged();
    void readerPointedAt(QQuickItem *row);
    // A pulse of the scroll indicator.
    void flashRequested();

private:
    // ScrollSurface
    ScrollGeometry geometry() override;
    double offsetFor(int index, ScrollEdge edge) override;
    void scrollTo(double offset, ScrollAnimation animation, std::function<void()> completion) override;
    void setOffset(double offset) override;
    void flashIndicators() override { emit flashRequested(); }

private:
    // Makes the row at index, below the rows the list holds, by moving the list down a view at a
    // time from the last of them, which stays in the view at each step: a jump (the list's own
    // positionViewAtIndex) lets go of every row in view and binds pooled rows to the rows around its
    // estimate of where the row is, and coming back binds them again, each row laid out anew; a long
    // reply above a new prompt took seconds of colour emoji or a million characters each time. Null
    // when the row is not made within a few views (the list is left moved).
    QQuickItem *walkTo(int index);
    void movingChanged();
    void hookModel();
    void followItem();
    struct Pending {
        std::optional<ScrollLock> lock;
        ScrollAnimation animation;
    };
    void connectWindow();
    void frame();
    // Tells the machine of rows that came or went since the last frame; false when none did.
    bool takeItemsChange();
    void stopAnimation();
    void requestFrame();
    QQuickItem *listItem() const { return list_ ? list_->item() : nullptr; }
    // Runs a change of the machine and tells the views when the lock changed.
    void notifyingLock(const std::function<void()> &change);

    QPointer<ListViewAdaptor> list_;
    QPointer<QAbstractItemModel> model_;
    QMetaObject::Connection itemConnection_;
    QMetaObject::Connection windowConnection_;
    ScrollLockMachine machine_;
    bool insetsInContent_ = false;
    bool rowsRevealed_ = false;
    std::optional<Pending> pending_;
    bool itemsChanging_ = false;
    bool userMoving_ = false;
    double lastBottomMargin_ = 0;
    ScrollGeometry lastPinned_;
    QVariantAnimation animation_;
    std::function<void()> animationCompletion_;
    // Completions posted for a later turn that a destroyed scroller must not run.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace Vantrel
