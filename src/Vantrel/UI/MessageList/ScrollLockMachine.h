#pragma once
// What the message list keeps pinned while it grows, and the moves that keep it there. The list is
// top-to-bottom; the anchoring to its end comes from four rules: the lock (the end of the last item
// at the bottom, the top of the last item at the top, or nothing once the user scrolled away), a
// change of the items that keeps the distance to the end of the content, a lock that scrolls to the
// last item and tries once more for the bottom (rows measured after the first pass), and a bottom
// inset that grows under a lock re-pinning the last item. Pure C++ over a ScrollSurface, which the
// list view's adaptor implements and tests fake. Main thread.
#include <functional>
#include <optional>

namespace Vantrel {

enum class ScrollLock { bottom, lastItemTop };

// Where a scrolled-to item lands in the visible area.
enum class ScrollEdge { top, centre, bottom };

// How a scroll moves: at once, with the list's own animation, or in the quick 0.1 s animation.
enum class ScrollAnimation { none, list, quick };

// The list's geometry, with the content's top at 0. The offset is the content coordinate at the
// view's top edge: -topInset when the list rests at its top. The insets are the list's margins.
struct ScrollGeometry {
    double contentHeight = 0;
    double offset = 0;
    double viewHeight = 0;
    double topInset = 0;
    double bottomInset = 0;

    // The height of the area between the insets.
    double visibleHeight() const { return viewHeight - topInset - bottomInset; }
};

class ScrollSurface {
public:
    virtual ~ScrollSurface() = default;
    // Fresh geometry: the surface lays itself out first.
    virtual ScrollGeometry geometry() = 0;
    // The offset that puts the item's edge at the same edge of the visible area, clamped to the
    // scrollable range.
    virtual double offsetFor(int index, ScrollEdge edge) = 0;
    // Moves to the offset; the completion runs exactly once, on a later turn or when the animation
    // ends (also when it is stopped).
    virtual void scrollTo(double offset, ScrollAnimation animation, std::function<void()> completion) = 0;
    // Moves at once, with no completion.
    virtual void setOffset(double offset) = 0;
    virtual void flashIndicators() = 0;
};

class ScrollLockMachine {
public:
    // A drag that ends moving toward the end this close to it relocks to the bottom.
    static constexpr double bottomLockThreshold = 50;
    // The indicators flash for a new last-item-top lock only with more content than this below.
    static constexpr double flashThreshold = 100;
    static constexpr int quickAnimationMs = 100;

    // insetsInContent: whether the top padding lives in the content (a header) rather than in the
    // top inset; asked every time it matters.
    ScrollLockMachine(ScrollSurface &surface, std::function<bool()> insetsInContent);

    std::optional<ScrollLock> lock() const { return lock_; }
    // Entering the last-item-top lock raises a pending flash; any other lock clears it.
    void setLock(std::optional<ScrollLock> lock);
    bool needsIndicatorFlash() const { return needsIndicatorFlash_; }
    bool isScrollingToTop() const { return isScrollingToTop_; }
    bool canScrollToTop = true;
    int itemCount() const { return itemCount_; }

    // Distance from the visible area's bottom to the content's end: 0 at the lowest position,
    // negative while the content does not fill the view.
    static double distanceToBottom(const ScrollGeometry &geometry, bool insetsInContent);
    // The offset that keeps the distance before a change of the items, clamped to the range.
    static double offsetKeeping(double distance, const ScrollGeometry &after, bool insetsInContent);
    double distanceToBottom();

    // A change of the items: before it, the distance to keep; after it (laid out), the move.
    void itemsWillChange();
    void itemsChanged(int count);

    void scrollToLastItem(ScrollAnimation animation, std::optional<ScrollLock> lock,
                          std::function<void()> completion = {});
    // scrollToLastItem, and for the bottom one more pass if rows grew after the first one.
    void lockScroll(std::optional<ScrollLock> lock, ScrollAnimation animation);
    // Drops the lock; an index of -1 (an item the list does not hold) scrolls nothing.
    void scrollToItem(int index, ScrollEdge edge, ScrollAnimation animation);
    void unlockScroll() { setLock(std::nullopt); }
    // The bottom inset changed: a larger one re-pins the last item under a lock, at once.
    void bottomInsetChanged(double oldBottom, double newBottom);

    // The user's drag and the fling after it.
    void dragBegan();
    void dragEnded(bool willDecelerate);
    void decelerationEnded();

    // A request to scroll to the top: refused unless canScrollToTop; accepted, it drops the lock.
    bool shouldScrollToTop();
    void didScrollToTop() { isScrollingToTop_ = false; }

private:
    bool insetsInContent() const { return insetsInContent_ && insetsInContent_(); }
    void relockAfterDrag();

    ScrollSurface &surface_;
    std::function<bool()> insetsInContent_;
    std::optional<ScrollLock> lock_ = ScrollLock::bottom;
    bool needsIndicatorFlash_ = false;
    bool isScrollingToTop_ = false;
    int itemCount_ = 0;
    double distanceBeforeChange_ = 0;
    double dragBeginOffset_ = 0;
};

} // namespace Vantrel
