/*
 * Works out list offsets from the surface's geometry and decides when a lock moves the list. A
 * change of the items is a bracket: itemsWillChange stores the distance to the end and
 * itemsChanged turns it back into an offset, so both must be called, in that order. Moves to the
 * last item go through scrollToLastItem, which sets the lock before it scrolls. A drag drops the
 * lock at its start and can set it again only at its end.
 */
#include "Vantrel/UI/MessageList/ScrollLockMachine.h"

#include <algorithm>
#include <utility>

namespace Vantrel {

ScrollLockMachine::ScrollLockMachine(ScrollSurface &surface, std::function<bool()> insetsInContent)
    : surface_(surface)
    , insetsInContent_(std::move(insetsInContent)) {}

void ScrollLockMachine::setLock(std::optional<ScrollLock> lock) {
    // Read before lock_ is overwritten: setting the same lock again must not raise a flash that
    // was already shown.
    const bool wasLastItemTop = lock_ == ScrollLock::lastItemTop;
    lock_ = lock;
    if (lock == ScrollLock::lastItemTop) {
        if (!wasLastItemTop)
            needsIndicatorFlash_ = true;
    } else {
        needsIndicatorFlash_ = false;
    }
}

double ScrollLockMachine::distanceToBottom(const ScrollGeometry &geometry, bool insetsInContent) {
    // With content 1000, view 600 and insets of 50 each, the visible height is 500. At offset 450
    // this gives 50, and taking off the top inset gives 0, the lowest position.
    const double distance = geometry.contentHeight - (geometry.offset + geometry.visibleHeight());
    // With the top padding in the inset, the offset counts from above the content.
    return insetsInContent ? distance : distance - geometry.topInset;
}

double ScrollLockMachine::offsetKeeping(double distance, const ScrollGeometry &after, bool insetsInContent) {
    const double h = after.contentHeight;
    const double v = after.visibleHeight();
    // A distance of 30 with content grown to 1200 and 500 visible gives 670, less a top inset of
    // 50 is 620. The maximum is applied last, so content shorter than the visible area rests at
    // its top.
    const double y = std::max(0.0, std::min(h - v, h - distance - v));
    return insetsInContent ? y : y - after.topInset;
}

double ScrollLockMachine::distanceToBottom() {
    return distanceToBottom(surface_.geometry(), insetsInContent());
}

void ScrollLockMachine::itemsWillChange() {
    distanceBeforeChange_ = distanceToBottom();
}

void ScrollLockMachine::itemsChanged(int count) {
    itemCount_ = count;
    surface_.setOffset(offsetKeeping(distanceBeforeChange_, surface_.geometry(), insetsInContent()));
}

void ScrollLockMachine::scrollToLastItem(ScrollAnimation animation, std::optional<ScrollLock> lock,
                                         std::function<void()> completion) {
    setLock(lock);
    // The lock is kept even for an empty list. The completion then runs within this call, not on a
    // later turn.
    if (itemCount_ == 0) {
        if (completion)
            completion();
        return;
    }
    const ScrollEdge edge = lock == ScrollLock::lastItemTop ? ScrollEdge::top : ScrollEdge::bottom;
    const double target = surface_.offsetFor(itemCount_ - 1, edge);
    surface_.scrollTo(target, animation, std::move(completion));
    if (!needsIndicatorFlash_)
        return;
    // An animated scroll may not have arrived yet, so the distance is measured as if the list
    // already stood at the target. With 100 or less below, the flash stays pending for a later
    // call under the same lock.
    ScrollGeometry landed = surface_.geometry();
    landed.offset = target;
    if (distanceToBottom(landed, insetsInContent()) > flashThreshold) {
        surface_.flashIndicators();
        needsIndicatorFlash_ = false;
    }
}

void ScrollLockMachine::lockScroll(std::optional<ScrollLock> lock, ScrollAnimation animation) {
    // The retry measures after the first move landed: rows that replaced their estimated height by
    // their real one may have left the list short of its end. One retry only.
    const ScrollAnimation retryAnimation =
        animation == ScrollAnimation::none ? animation : ScrollAnimation::list;
    scrollToLastItem(animation, lock, [this, lock, retryAnimation] {
        // The lock is checked again because a drag during the first pass drops it, and the retry
        // must not pull the list back.
        if (lock == ScrollLock::bottom && lock_ == ScrollLock::bottom && distanceToBottom() > 0)
            scrollToLastItem(retryAnimation, ScrollLock::bottom);
    });
}

void ScrollLockMachine::scrollToItem(int index, ScrollEdge edge, ScrollAnimation animation) {
    setLock(std::nullopt);
    needsIndicatorFlash_ = false;
    if (index < 0 || index >= itemCount_)
        return;
    surface_.scrollTo(surface_.offsetFor(index, edge), animation, {});
}

void ScrollLockMachine::bottomInsetChanged(double oldBottom, double newBottom) {
    if (lock_ && newBottom > oldBottom)
        scrollToLastItem(ScrollAnimation::none, lock_);
}

void ScrollLockMachine::dragBegan() {
    dragBeginOffset_ = surface_.geometry().offset;
    unlockScroll();
}

void ScrollLockMachine::dragEnded(bool willDecelerate) {
    // A fling decides when it comes to rest.
    if (!willDecelerate)
        relockAfterDrag();
}

void ScrollLockMachine::decelerationEnded() {
    relockAfterDrag();
}

void ScrollLockMachine::relockAfterDrag() {
    const ScrollGeometry geometry = surface_.geometry();
    // A drag that ends at or above its starting offset leaves the list unlocked, however near the
    // end it is.
    if (geometry.offset <= dragBeginOffset_)
        return;
    if (distanceToBottom(geometry, insetsInContent()) <= bottomLockThreshold)
        setLock(ScrollLock::bottom);
    else
        setLock(std::nullopt);
}

bool ScrollLockMachine::shouldScrollToTop() {
    if (!canScrollToTop)
        return false;
    // Stays set until didScrollToTop is called.
    isScrollingToTop_ = true;
    unlockScroll();
    return true;
}

} // namespace Vantrel
