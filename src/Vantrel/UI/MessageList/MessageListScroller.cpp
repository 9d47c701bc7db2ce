#include "Vantrel/UI/MessageList/MessageListScroller.h"
#include "Platform/Async/MainThread.h"
#include "Vantrel/UI/MessageRows/RowLayout.h"

#include <QAbstractItemModel>
#include <QAccessible>
#include <QQuickWindow>

#include <algorithm>

namespace Vantrel {

namespace {
// The list's own animated scroll.
constexpr int listAnimationMs = 250;
} // namespace

MessageListScroller::MessageListScroller(QObject *parent)
    : QObject(parent)
    , machine_(*this, [this] { return insetsInContent_; }) {
    animation_.setEasingCurve(QEasingCurve::OutCubic);
    // Only a running move writes: setting a move's end points while stopped tells its value too.
    connect(&animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant &contentY) {
        if (list_ && animation_.state() != QAbstractAnimation::Stopped)
            list_->setContentY(contentY.toDouble());
    });
    connect(&animation_, &QVariantAnimation::finished, this, [this] {
        // What changed while it ran is re-pinned on the next frame.
        requestFrame();
        if (auto completion = std::exchange(animationCompletion_, nullptr))
            completion();
    });
}

MessageListScroller::~MessageListScroller() {
    *alive_ = false;
    animationCompletion_ = nullptr;
    animation_.stop();
}

void MessageListScroller::setList(ListViewAdaptor *list) {
    if (list_ == list)
        return;
    if (list_)
        list_->disconnect(this);
    stopAnimation();
    list_ = list;
    if (list_) {
        connect(list_, &ListViewAdaptor::itemChanged, this, &MessageListScroller::followItem);
        connect(list_, &ListViewAdaptor::movingChanged, this, &MessageListScroller::movingChanged);
        connect(list_, &ListViewAdaptor::modelChanged, this, &MessageListScroller::hookModel);
        hookModel();
    }
    followItem();
    emit listChanged();
}

// The list on screen: its window gives the frames.
void MessageListScroller::followItem() {
    disconnect(itemConnection_);
    if (QQuickItem *item = listItem()) {
        lastBottomMargin_ = list_->values().bottomMargin;
        itemConnection_ =
            connect(item, &QQuickItem::windowChanged, this, &MessageListScroller::connectWindow);
    }
    connectWindow();
}

void MessageListScroller::hookModel() {
    if (model_)
        model_->disconnect(this);
    model_ = list_ ? list_->model() : nullptr;
    if (!model_)
        return;
    // The distance to the end is measured before the rows change and kept on the next frame.
    const auto willChange = [this] {
        if (!itemsChanging_)
            machine_.itemsWillChange();
        itemsChanging_ = true;
    };
    connect(model_, &QAbstractItemModel::rowsAboutToBeInserted, this, willChange);
    connect(model_, &QAbstractItemModel::rowsAboutToBeRemoved, this, willChange);
    connect(model_, &QAbstractItemModel::modelAboutToBeReset, this, willChange);
    connect(model_, &QAbstractItemModel::rowsInserted, this, &MessageListScroller::requestFrame);
    connect(model_, &QAbstractItemModel::rowsRemoved, this, &MessageListScroller::requestFrame);
    connect(model_, &QAbstractItemModel::modelReset, this, &MessageListScroller::requestFrame);
    itemsChanging_ = true;
    requestFrame();
}

void MessageListScroller::connectWindow() {
    disconnect(windowConnection_);
    if (!listItem() || !listItem()->window())
        return;
    windowConnection_ = connect(listItem()->window(), &QQuickWindow::afterAnimating, this,
                                &MessageListScroller::frame, Qt::DirectConnection);
    requestFrame();
}

void MessageListScroller::requestFrame() {
    if (listItem() && listItem()->window())
        listItem()->window()->update();
}

void MessageListScroller::setCanScrollToTop(bool can) {
    if (machine_.canScrollToTop == can)
        return;
    machine_.canScrollToTop = can;
    emit lockChanged();
}

QString MessageListScroller::lockName() const {
    if (!machine_.lock())
        return {};
    return *machine_.lock() == ScrollLock::bottom ? QStringLiteral("bottom") : QStringLiteral("lastItemTop");
}

void MessageListScroller::notifyingLock(const std::function<void()> &change) {
    const auto before = machine_.lock();
    const bool scrollingToTop = machine_.isScrollingToTop();
    change();
    if (machine_.lock() != before || machine_.isScrollingToTop() != scrollingToTop)
        emit lockChanged();
}

void MessageListScroller::lockScroll(std::optional<ScrollLock> lock, ScrollAnimation animation) {
    // The lock holds at once; the move waits for the frame, where the latest request wins.
    notifyingLock([&] { machine_.setLock(lock); });
    pending_ = Pending{lock, animation};
    requestFrame();
}

void MessageListScroller::scrollToRow(int index) {
    stopAnimation();
    pending_.reset();
    // A scroll asked for as rows arrive comes before the frame that counts them.
    takeItemsChange();
    notifyingLock([&] { machine_.scrollToItem(index, ScrollEdge::centre, ScrollAnimation::none); });
}

void MessageListScroller::scrollToTop() {
    if (!listItem())
        return;
    bool accepted = false;
    notifyingLock([&] { accepted = machine_.shouldScrollToTop(); });
    if (!accepted)
        return;
    pending_.reset();
    const double top = -geometry().topInset;
    scrollTo(top, ScrollAnimation::list, [this] { notifyingLock([this] { machine_.didScrollToTop(); }); });
}

double MessageListScroller::distanceToBottom() {
    return listItem() ? machine_.distanceToBottom() : 0;
}

void MessageListScroller::movingChanged() {
    const bool moving = list_ && list_->moving();
    if (moving == userMoving_)
        return;
    userMoving_ = moving;
    if (moving) {
        // The user's drag wins: no move of the lock runs or waits any more.
        stopAnimation();
        pending_.reset();
        notifyingLock([this] { machine_.dragBegan(); });
    } else {
        // A drag without a fling ends its motion at the release; a fling when it comes to rest.
        notifyingLock([this] { machine_.decelerationEnded(); });
        lastPinned_ = geometry();
    }
}

void MessageListScroller::frame() {
    if (!listItem() || userMoving_)
        return;
    ScrollGeometry now = geometry();
    if (takeItemsChange())
        now = geometry();
    const double bottomMargin = now.bottomInset;
    if (bottomMargin != lastBottomMargin_) {
        const double old = std::exchange(lastBottomMargin_, bottomMargin);
        if (!pending_ && machine_.lock() && bottomMargin > old)
            pending_ = Pending{machine_.lock(), ScrollAnimation::none};
    }
    if (pending_) {
        const Pending request = *std::exchange(pending_, std::nullopt);
        stopAnimation();
        notifyingLock([&] { machine_.lockScroll(request.lock, request.animation); });
    } else if (machine_.lock() && animation_.state() != QAbstractAnimation::Running &&
               (now.contentHeight != lastPinned_.contentHeight || now.viewHeight != lastPinned_.viewHeight ||
                now.topInset != lastPinned_.topInset)) {
        // The rows grew or the view changed since the last move: the lock holds the new geometry.
        machine_.lockScroll(machine_.lock(), ScrollAnimation::none);
    }
    // A running move lands on the geometry it started from; a change meanwhile re-pins after it.
    if (animation_.state() != QAbstractAnimation::Running)
        lastPinned_ = geometry();
}

bool MessageListScroller::takeItemsChange() {
    if (!itemsChanging_ || !listItem())
        return false;
    itemsChanging_ = false;
    machine_.itemsChanged(list_->values().count);
    return true;
}

void MessageListScroller::rowWillShow(int index, QQuickItem *row) {
    // Out of a window (the list's first rows, made as the page is) there is nothing to polish with;
    // those rows lay out as they complete.
    if (row && row->window())
        layOutRowNow(row);
    if (rowsRevealed_ || !listItem() || !model_ || index != model_->rowCount() - 1)
        return;
    rowsRevealed_ = true;
    emit rowsRevealedChanged();
    Platform::postToMain([this, alive = alive_, row = QPointer<QQuickItem>(row)] {
        if (!*alive || !row || !listItem())
            return;
        const ScrollGeometry now = geometry();
        if (now.contentHeight + now.bottomInset <= now.viewHeight)
            return;
        QAccessibleEvent event(row.data(), QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&event);
        emit readerPointedAt(row);
    });
}

ScrollGeometry MessageListScroller::geometry() {
    if (!listItem())
        return {};
    list_->layOut();
    const ListViewAdaptor::Values now = list_->values();
    return {now.contentHeight, now.contentY - now.originY, listItem()->height(), now.topMargin,
            now.bottomMargin};
}

double MessageListScroller::offsetFor(int index, ScrollEdge edge) {
    ScrollGeometry g = geometry();
    // The content's end, counted like the offsets, from the list's origin.
    double contentEnd = g.contentHeight;
    const auto inRange = [&](double y) {
        return std::clamp(y, -g.topInset, std::max(-g.topInset, contentEnd + g.bottomInset - g.viewHeight));
    };
    double itemTop = 0;
    double itemHeight = 0;
    if (const QQuickItem *item = list_->itemAt(index)) {
        itemTop = item->y() - list_->values().originY;
        itemHeight = item->height();
    } else {
        // A row far from the view exists only once the list has been there: go and come back.
        const double contentY = list_->values().contentY;
        item = walkTo(index);
        const bool walked = item;
        if (!item) {
            list_->positionAtStart(index);
            item = list_->itemAt(index);
        }
        const double itemY = item ? item->y() : 0;
        itemHeight = item ? item->height() : 0;
        const double thereOriginY = list_->values().originY;
        const double thereEndY = thereOriginY + list_->values().contentHeight;
        list_->setContentY(contentY);
        if (!item)
            return inRange(g.offset);
        if (walked) {
            // The walk left every row between where it lay, so the row's place, and the end of the
            // rows the walk made, hold on the way back; the origin does not: the list counts it from
            // the rows it holds and its estimate of those above them, and it is from the origin
            // here that the move runs. Counted from the origin at the row, a lock's move to a new
            // reply below a long one overshot the end by the long reply's estimate, and the list let
            // go of every row to land there; bounded by the estimated end here, it overshot by less,
            // took the long reply out of the scene and brought it back a frame later.
            g = geometry();
            const double originY = list_->values().originY;
            itemTop = itemY - originY;
            contentEnd = thereEndY - originY;
        } else {
            itemTop = itemY - thereOriginY;
        }
    }
    double y = itemTop - g.topInset;
    if (edge == ScrollEdge::bottom)
        y = itemTop + itemHeight - (g.viewHeight - g.bottomInset);
    else if (edge == ScrollEdge::centre)
        y = itemTop + itemHeight / 2 - g.topInset - g.visibleHeight() / 2;
    return inRange(y);
}

QQuickItem *MessageListScroller::walkTo(int index) {
    // A handful of views: the rows a lock scrolls to come after the last made row, a prompt and its
    // reply; a far row (a scroll to an old message) is left to the list's own jump.
    constexpr int maxSteps = 4;
    for (int step = 0; step < maxSteps; ++step) {
        int last = index - 1;
        while (last >= 0 && !list_->itemAt(last))
            --last;
        if (last < 0)
            return nullptr;
        // The made row's last pixel at the view's top: the list keeps it and makes the rows after it
        // that the view now reaches.
        const QQuickItem *made = list_->itemAt(last);
        list_->setContentY(made->y() + made->height() - 1);
        list_->layOut();
        if (QQuickItem *item = list_->itemAt(index))
            return item;
    }
    return nullptr;
}

void MessageListScroller::scrollTo(double offset, ScrollAnimation animation,
                                   std::function<void()> completion) {
    stopAnimation();
    if (animation == ScrollAnimation::none) {
        setOffset(offset);
        if (completion)
            Platform::postToMain([alive = std::weak_ptr<bool>(alive_), completion = std::move(completion)] {
                if (auto live = alive.lock(); live && *live)
                    completion();
            });
        return;
    }
    animationCompletion_ = std::move(completion);
    animation_.setDuration(animation == ScrollAnimation::quick ? ScrollLockMachine::quickAnimationMs
                                                               : listAnimationMs);
    const ListViewAdaptor::Values now = list_->values();
    animation_.setStartValue(now.contentY);
    animation_.setEndValue(now.originY + offset);
    animation_.start();
}

void MessageListScroller::setOffset(double offset) {
    if (list_)
        list_->setContentY(list_->values().originY + offset);
}

void MessageListScroller::stopAnimation() {
    if (animation_.state() == QAbstractAnimation::Running)
        animation_.stop();
    // A stopped move still completes, once.
    if (auto completion = std::exchange(animationCompletion_, nullptr))
        Platform::postToMain([alive = std::weak_ptr<bool>(alive_), completion = std::move(completion)] {
            if (auto live = alive.lock(); live && *live)
                completion();
        });
}

} // namespace Vantrel
