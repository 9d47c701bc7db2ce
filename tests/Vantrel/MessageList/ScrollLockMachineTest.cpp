// The scroll lock's rules over a fake list of rows: the lock table, the relock after a drag, the
// indicator flash, the distance-keeping formula (both homes of the top padding), the one retry of a
// bottom lock, completion once, the inset re-pin and the scroll-to-top gate.
#include "Vantrel/UI/MessageList/ScrollLockMachine.h"
#include "Support/TestMain.h"

#include <algorithm>
#include <numeric>
#include <vector>

using namespace Vantrel;

namespace {

// Rows of given heights in a view of 400 with a bottom inset of 100 (the composer); the top
// padding of 20 lives in the top inset or, with insetsInContent, above the first row.
class FakeSurface final : public ScrollSurface {
public:
    // Row heights from the top down. Tests write them directly, so the machine learns of a change
    // only through its own calls or by asking for the geometry.
    std::vector<double> rows;
    double offset = 0;
    double viewHeight = 400;
    double padding = 20;
    double bottomInset = 100;
    // Moves the 20 of padding from the top inset into the content. The offset range then starts at
    // 0 instead of -20, and twenty rows of 100 measure 2020 instead of 2000.
    bool insetsInContent = false;
    // Completions wait here in order until runCompletions, so a test can act between a scroll and
    // its completion.
    std::vector<std::function<void()>> pendingCompletions;
    // One entry per scrollTo call, so its size is also the number of scrolls. Offsets set directly
    // leave no trace here.
    std::vector<ScrollAnimation> animations;
    int flashes = 0;
    // Runs after a scroll, as rows that measure themselves once shown.
    std::function<void()> afterScroll;

    double topInset() const { return insetsInContent ? 0 : padding; }
    double contentHeight() const {
        return std::accumulate(rows.begin(), rows.end(), insetsInContent ? padding : 0.0);
    }
    double minOffset() const { return -topInset(); }
    // The largest offset puts the last row's bottom on the upper edge of the bottom inset: 2000 +
    // 100 - 400 = 1700 for twenty rows. Two rows would give -100, so the maximum is raised to
    // minOffset, here -20, and the range is never inverted.
    double maxOffset() const { return std::max(minOffset(), contentHeight() + bottomInset - viewHeight); }

    ScrollGeometry geometry() override {
        return {contentHeight(), offset, viewHeight, topInset(), bottomInset};
    }
    // Works out where the view must stand for a row to sit at the given edge of the area between
    // the insets. Row 3 centred starts at 300, so the offset is 300 + 50 - 20 - 140 = 190. The
    // index must name an existing row for the bottom and centre edges, which read its height.
    double offsetFor(int index, ScrollEdge edge) override {
        double top = insetsInContent ? padding : 0.0;
        for (int i = 0; i < index; ++i)
            top += rows[i];
        const double visible = viewHeight - topInset() - bottomInset;
        double y = top - topInset();
        if (edge == ScrollEdge::bottom)
            y = top + rows[index] - (viewHeight - bottomInset);
        else if (edge == ScrollEdge::centre)
            y = top + rows[index] / 2 - topInset() - visible / 2;
        // A row near the end can't reach the top when too little lies below it: row 19 of twenty
        // wants 1880 and gets 1700. The clamp needs its lower bound not to exceed the upper, which
        // maxOffset ensures.
        return std::clamp(y, minOffset(), maxOffset());
    }
    // Jumps to the target at once whatever the animation, and only records which animation was
    // asked for. The rows may then grow through afterScroll while the completion is still waiting,
    // so the completion sees the grown content.
    void scrollTo(double target, ScrollAnimation animation, std::function<void()> completion) override {
        offset = target;
        animations.push_back(animation);
        // A missing completion becomes an empty lambda, because calling an empty std::function
        // throws.
        pendingCompletions.push_back(completion ? std::move(completion) : [] {});
        if (afterScroll)
            afterScroll();
    }
    void setOffset(double target) override { offset = target; }
    void flashIndicators() override { ++flashes; }

    // The later turn on which completions run.
    void runCompletions() {
        while (!pendingCompletions.empty()) {
            // The completion is taken out of the list before it runs, since it may scroll again
            // and append to the same vector. The loop goes on until nothing is left, so the
            // completion of a retry runs in the same call.
            auto next = std::move(pendingCompletions.front());
            pendingCompletions.erase(pendingCompletions.begin());
            next();
        }
    }
};

// Ties one machine to one fake surface. The surface is declared first because the machine is built
// from a reference to it, and the lambda holds this, so a fixture has to stay where it was built.
// The lambda reads the flag on each call, which lets a test switch the padding's place after
// construction.
struct ScrollLockFixture {
    FakeSurface surface;
    ScrollLockMachine machine{surface, [this] { return surface.insetsInContent; }};

    // Twenty rows of 100: content 2000, resting at the bottom.
    explicit ScrollLockFixture(int rows = 20) {
        // The order matters: itemsWillChange comes while the old rows still stand, and
        // itemsChanged follows with the new count once the new rows are in place.
        machine.itemsWillChange();
        surface.rows.assign(rows, 100);
        machine.itemsChanged(rows);
    }
    double distance() { return machine.distanceToBottom(); }
    // Places the view d above the end without telling the machine, as a finger on the list would.
    // With twenty rows, 500 gives the offset 1200. The value is not clamped, so d has to fit the
    // range.
    void scrollToDistance(double d) { surface.offset = surface.maxOffset() - d; }
};

} // namespace

// Apart from the formula test, which feeds geometries in by hand, the tests build a fresh fixture,
// drive the machine and read the outcome from its state or from what the fake surface recorded.
class ScrollLockMachineTest : public QObject {
    Q_OBJECT

private slots:
    // The fixture never sets a lock, so the bottom lock seen here is the one the machine starts
    // with.
    void startsLockedToTheBottomAndAFilledListRestsThere() {
        ScrollLockFixture f;
        QCOMPARE(f.machine.lock(), ScrollLock::bottom);
        QCOMPARE(f.distance(), 0.0);
    }

    void lockTransitions_data() {
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("event");
        QTest::addColumn<int>("expected");
        // -1 stands for no lock.
        const int none = -1, bottom = int(ScrollLock::bottom), top = int(ScrollLock::lastItemTop);
        QTest::newRow("drag begins") << bottom << "dragBegan" << none;
        QTest::newRow("scroll to top accepted") << bottom << "scrollToTop" << none;
        QTest::newRow("scroll to top refused") << bottom << "scrollToTopRefused" << bottom;
        QTest::newRow("scroll to an item") << top << "scrollToItem" << none;
        // A missing item still drops the lock, although the view does not move.
        QTest::newRow("scroll to a missing item") << bottom << "scrollToMissingItem" << none;
        QTest::newRow("lock bottom") << none << "lockBottom" << bottom;
        QTest::newRow("lock last item top") << bottom << "lockTop" << top;
        QTest::newRow("scroll to last item with none") << top << "scrollToLastNone" << none;
        QTest::newRow("unlock") << top << "unlock" << none;
    }
    void lockTransitions() {
        QFETCH(int, start);
        QFETCH(QString, event);
        QFETCH(int, expected);
        ScrollLockFixture f;
        // Starts at the offset 1200, away from both ends, so that no case begins where a scroll
        // would take it.
        f.scrollToDistance(500);
        f.machine.setLock(start < 0 ? std::nullopt : std::optional(ScrollLock(start)));
        if (event == "dragBegan")
            f.machine.dragBegan();
        else if (event == "scrollToTop")
            QVERIFY(f.machine.shouldScrollToTop());
        else if (event == "scrollToTopRefused") {
            // With the gate closed, a refused request must leave both the lock and the
            // scrolling-to-top state as they were.
            f.machine.canScrollToTop = false;
            QVERIFY(!f.machine.shouldScrollToTop());
            QVERIFY(!f.machine.isScrollingToTop());
        } else if (event == "scrollToItem")
            f.machine.scrollToItem(3, ScrollEdge::centre, ScrollAnimation::none);
        else if (event == "scrollToMissingItem") {
            const double before = f.surface.offset;
            f.machine.scrollToItem(-1, ScrollEdge::centre, ScrollAnimation::none);
            QCOMPARE(f.surface.offset, before);
        } else if (event == "lockBottom")
            f.machine.lockScroll(ScrollLock::bottom, ScrollAnimation::none);
        else if (event == "lockTop")
            f.machine.lockScroll(ScrollLock::lastItemTop, ScrollAnimation::none);
        else if (event == "scrollToLastNone")
            f.machine.scrollToLastItem(ScrollAnimation::none, std::nullopt);
        else if (event == "unlock")
            f.machine.unlockScroll();
        // Completions run before the lock is compared, so a completion that altered the lock would
        // be caught too.
        f.surface.runCompletions();
        QCOMPARE(f.machine.lock(), expected < 0 ? std::nullopt : std::optional(ScrollLock(expected)));
    }

    // A drag that ends moving toward the end relocks within 50 of it; one that ends moving up, or a
    // fling until it comes to rest, leaves the lock dropped.
    void relockAfterDrag_data() {
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("to");
        QTest::addColumn<bool>("decelerates");
        QTest::addColumn<bool>("bottomLock");
        // The limit of 50 is inclusive: 50 relocks and 60 does not. Ending at 40 is not enough by
        // itself, as the rows that move up from 20 or do not move at all stay unlocked.
        QTest::newRow("down to 40") << 300.0 << 40.0 << false << true;
        QTest::newRow("down to 50") << 300.0 << 50.0 << false << true;
        QTest::newRow("down to 60") << 300.0 << 60.0 << false << false;
        QTest::newRow("up to 40") << 20.0 << 40.0 << false << false;
        QTest::newRow("still at 40") << 40.0 << 40.0 << false << false;
        QTest::newRow("fling down to 40, resting") << 300.0 << 40.0 << true << true;
        QTest::newRow("down to 40, flag variant") << 300.0 << 40.0 << false << true;
    }
    void relockAfterDrag() {
        QFETCH(double, from);
        QFETCH(double, to);
        QFETCH(bool, decelerates);
        QFETCH(bool, bottomLock);
        ScrollLockFixture f;
        // The row's name selects the layout, so renaming a row can change what it tests. The flag
        // is set before the first scrollToDistance because it shifts the largest offset from 1700
        // to 1720.
        f.surface.insetsInContent = QByteArray(QTest::currentDataTag()).contains("flag");
        f.scrollToDistance(from);
        f.machine.dragBegan();
        // The move itself is not reported, so the machine can tell the drag's direction only from
        // the offsets it finds at dragBegan and dragEnded.
        f.scrollToDistance(to);
        f.machine.dragEnded(decelerates);
        if (decelerates) {
            // While the list still coasts the lock must stay dropped, even though the offset is
            // already within the limit. Only the end of the deceleration may relock.
            QCOMPARE(f.machine.lock(), std::nullopt);
            f.machine.decelerationEnded();
        }
        QCOMPARE(f.machine.lock() == ScrollLock::bottom, bottomLock);
    }

    void indicatorFlash_data() {
        QTest::addColumn<QList<int>>("locks"); // a sequence of lockScroll calls, -1 = none
        QTest::addColumn<double>("rowHeight"); // of the last row: what lies below its top
        QTest::addColumn<int>("flashes");
        const int bottom = int(ScrollLock::bottom), top = int(ScrollLock::lastItemTop);
        // A last row of 600 starts at 1900 and is pinned at the offset 1880, with the end at 2200,
        // so 320 remain below and the flash is due. At 100 the end is already reached at 1700 and
        // nothing is left to hint at.
        QTest::newRow("into last item top, tall reply") << QList<int>{top} << 600.0 << 1;
        QTest::newRow("into last item top, short reply") << QList<int>{top} << 100.0 << 0;
        QTest::newRow("twice last item top") << QList<int>{top, top} << 600.0 << 1;
        // Repeating the same lock does not flash again, but leaving it for the bottom and coming
        // back does.
        QTest::newRow("top, bottom, top") << QList<int>{top, bottom, top} << 600.0 << 2;
        QTest::newRow("bottom only") << QList<int>{bottom, bottom} << 600.0 << 0;
    }
    void indicatorFlash() {
        QFETCH(QList<int>, locks);
        QFETCH(double, rowHeight);
        QFETCH(int, flashes);
        ScrollLockFixture f;
        // The count stays at twenty; only the last row's height changes, and it goes through the
        // same pair of calls as a change of rows.
        f.machine.itemsWillChange();
        f.surface.rows.back() = rowHeight;
        f.machine.itemsChanged(20);
        for (int lock : locks) {
            f.machine.lockScroll(ScrollLock(lock), ScrollAnimation::none);
            f.surface.runCompletions();
        }
        QCOMPARE(f.surface.flashes, flashes);
    }

    void aShortReplyKeepsItsFlashPendingUntilItGrows() {
        ScrollLockFixture f;
        f.machine.lockScroll(ScrollLock::lastItemTop, ScrollAnimation::none);
        QVERIFY(f.machine.needsIndicatorFlash());
        // The reply grows from 100 to 700, so locking again leaves 420 below the view. No
        // completions are run in this test, so the flash has to come from within lockScroll.
        f.surface.rows.back() = 700;
        f.machine.lockScroll(ScrollLock::lastItemTop, ScrollAnimation::none);
        QCOMPARE(f.surface.flashes, 1);
        QVERIFY(!f.machine.needsIndicatorFlash());
        f.machine.setLock(ScrollLock::lastItemTop);
        // Scrolling to another item must leave no flash owed, or a later lock could flash for a
        // reply the reader has left.
        f.machine.scrollToItem(2, ScrollEdge::centre, ScrollAnimation::none);
        QVERIFY(!f.machine.needsIndicatorFlash());
    }

    // After a change of the rows the distance to the end is what it was, clamped to the range.
    void applyKeepsTheDistance_data() {
        QTest::addColumn<double>("distance");
        QTest::addColumn<int>("rowsAfter");
        QTest::addColumn<double>("expectedDistance");
        QTest::addColumn<bool>("atTop");
        QTest::newRow("at the bottom, rows added") << 0.0 << 25 << 0.0 << false;
        // The offset goes from 1400 to 1900 as the largest offset grows from 1700 to 2200, so the
        // same rows stay 300 above the end.
        QTest::newRow("300 above, rows added") << 300.0 << 25 << 300.0 << false;
        QTest::newRow("300 above, rows removed") << 300.0 << 15 << 300.0 << false;
        // Ten rows end at the offset 700, and 1700 above that would be -1000, so the view stops at
        // its top, -20. Cases at the top are checked by offset instead of distance.
        QTest::newRow("far above, clamped to the top") << 1700.0 << 10 << 0.0 << true;
        QTest::newRow("shorter than the view") << 0.0 << 2 << 0.0 << true;
        QTest::newRow("flag: at the bottom") << 0.0 << 25 << 0.0 << false;
        QTest::newRow("flag: 300 above") << 300.0 << 25 << 300.0 << false;
        QTest::newRow("flag: clamped to the top") << 1700.0 << 10 << 0.0 << true;
    }
    void applyKeepsTheDistance() {
        QFETCH(double, distance);
        QFETCH(int, rowsAfter);
        QFETCH(double, expectedDistance);
        QFETCH(bool, atTop);
        ScrollLockFixture f;
        f.surface.insetsInContent = QByteArray(QTest::currentDataTag()).startsWith("flag");
        // The fixture was built with the padding in the inset, so the machine is told of the rows
        // again now that the flag may have moved it into the content.
        f.machine.itemsChanged(20);
        f.scrollToDistance(distance);
        // Confirms that the machine and the fake surface measure the distance alike before the
        // rows change; otherwise the final comparison would prove little.
        QCOMPARE(f.distance(), distance);
        f.machine.itemsWillChange();
        f.surface.rows.assign(rowsAfter, 100);
        f.machine.itemsChanged(rowsAfter);
        if (atTop)
            QCOMPARE(f.surface.offset, f.surface.minOffset());
        else
            QCOMPARE(f.distance(), expectedDistance);
    }

    void theFormulaByHand() {
        // Content 2000, view 400, insets 20 and 100: the visible area is 280.
        const ScrollGeometry at{2000, 2000 - 280 - 20, 400, 20, 100};
        QCOMPARE(ScrollLockMachine::distanceToBottom(at, false), 0.0);
        // Keeping 300 gives 2000 - 300 - 280 - 20 = 1400. The next two lines go past either end:
        // 5000 stops at the top, -20, and a negative distance stops at the bottom, 1700.
        QCOMPARE(ScrollLockMachine::offsetKeeping(300, at, false), 2000 - 300 - 280 - 20.0);
        QCOMPARE(ScrollLockMachine::offsetKeeping(5000, at, false), -20.0);
        QCOMPARE(ScrollLockMachine::offsetKeeping(-50, at, false), 2000 - 280 - 20.0);
        // The padding in the content: no top-inset term.
        const ScrollGeometry flag{2020, 2020 - 300, 400, 0, 100};
        // Here the visible area is 400 - 100 = 300, so the end lies at 1720 and keeping 300 gives
        // 1420.
        QCOMPARE(ScrollLockMachine::distanceToBottom(flag, true), 0.0);
        QCOMPARE(ScrollLockMachine::offsetKeeping(300, flag, true), 2020 - 300 - 300.0);
    }

    // The second pass catches rows that grew once scrolled to; there is no third, and the
    // last-item-top lock never retries.
    void oneRetryOnlyForTheBottom_data() {
        QTest::addColumn<int>("lock");
        QTest::addColumn<int>("growths");
        QTest::addColumn<int>("scrolls");
        // The first scroll ends at 1700, the last row grows by 150, and the completion finds the
        // end at 1850 and scrolls once more. In the next row the second scroll falls short as
        // well, and the view is left there.
        QTest::newRow("bottom, rows grow once") << int(ScrollLock::bottom) << 1 << 2;
        QTest::newRow("bottom, rows keep growing") << int(ScrollLock::bottom) << 5 << 2;
        QTest::newRow("bottom, no growth") << int(ScrollLock::bottom) << 0 << 1;
        QTest::newRow("last item top, rows grow") << int(ScrollLock::lastItemTop) << 5 << 1;
    }
    void oneRetryOnlyForTheBottom() {
        QFETCH(int, lock);
        QFETCH(int, growths);
        QFETCH(int, scrolls);
        ScrollLockFixture f;
        f.machine.unlockScroll();
        f.scrollToDistance(800);
        int left = growths;
        f.surface.afterScroll = [&] {
            // Grows the last row once per scroll until the given number of growths is used up.
            if (left-- > 0)
                f.surface.rows.back() += 150;
        };
        f.machine.lockScroll(ScrollLock(lock), ScrollAnimation::quick);
        f.surface.runCompletions();
        QCOMPARE(int(f.surface.animations.size()), scrolls);
        // The retry uses the list animation and not the quick one the caller asked for.
        if (scrolls == 2)
            QCOMPARE(f.surface.animations[1], ScrollAnimation::list);
    }

    void aRetryIsDroppedWhenTheUserTookOver() {
        ScrollLockFixture f;
        f.surface.afterScroll = [&] { f.surface.rows.back() += 150; };
        f.machine.lockScroll(ScrollLock::bottom, ScrollAnimation::none);
        // The view is 150 short of the end, as in the retry case, but the drag comes before the
        // completion. The completion must notice that the lock is gone and leave the view alone.
        f.machine.dragBegan();
        f.surface.runCompletions();
        QCOMPARE(int(f.surface.animations.size()), 1);
    }

    void completionRunsOnce_data() {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("animation");
        QTest::newRow("no rows, synchronously") << 0 << int(ScrollAnimation::none);
        QTest::newRow("at once") << 20 << int(ScrollAnimation::none);
        QTest::newRow("list animation") << 20 << int(ScrollAnimation::list);
        QTest::newRow("quick animation") << 20 << int(ScrollAnimation::quick);
    }
    void completionRunsOnce() {
        QFETCH(int, rows);
        QFETCH(int, animation);
        ScrollLockFixture f(rows);
        int completions = 0;
        f.machine.scrollToLastItem(ScrollAnimation(animation), ScrollLock::bottom, [&] { ++completions; });
        // With no rows there is nothing to wait for, so the completion has already run. Otherwise
        // it must still be waiting, even for a scroll without animation.
        QCOMPARE(completions, rows == 0 ? 1 : 0);
        f.surface.runCompletions();
        // For the empty list this also shows that the completion was not queued a second time. The
        // lock is set there too, although nothing could be scrolled.
        QCOMPARE(completions, 1);
        QCOMPARE(f.machine.lock(), ScrollLock::bottom);
    }

    void aGrowingBottomInsetRepinsUnderALock_data() {
        QTest::addColumn<bool>("locked");
        QTest::addColumn<double>("newInset");
        QTest::addColumn<bool>("moves");
        QTest::newRow("locked, inset grows") << true << 400.0 << true;
        QTest::newRow("locked, inset shrinks") << true << 50.0 << false;
        QTest::newRow("locked, inset equal") << true << 100.0 << false;
        QTest::newRow("unlocked, inset grows") << false << 400.0 << false;
    }
    void aGrowingBottomInsetRepinsUnderALock() {
        QFETCH(bool, locked);
        QFETCH(double, newInset);
        QFETCH(bool, moves);
        ScrollLockFixture f;
        if (!locked)
            f.machine.unlockScroll();
        // The surface gets its new inset before the machine is told, so that the geometry the
        // machine reads already has the new end. Growing from 100 to 400 moves that end from 1700
        // to 2000.
        f.surface.bottomInset = newInset;
        f.machine.bottomInsetChanged(100, newInset);
        QCOMPARE(!f.surface.animations.empty(), moves);
        if (moves) {
            QCOMPARE(f.surface.animations.front(), ScrollAnimation::none);
            QCOMPARE(f.distance(), 0.0);
        }
    }

    void lastItemTopPutsTheReplysTopAtTheViewsTop() {
        ScrollLockFixture f;
        f.machine.itemsWillChange();
        // The reply is taller than the visible 280, so its top can reach the view's top at the
        // offset 1980 without being clamped to the end, 2600.
        f.surface.rows.push_back(900);
        f.machine.itemsChanged(21);
        f.machine.lockScroll(ScrollLock::lastItemTop, ScrollAnimation::none);
        // The reply's top (2000) at the top of the visible area (offset + top inset).
        QCOMPARE(f.surface.offset + f.surface.topInset(), 2000.0);
    }

    void scrollToTopRunsUntilItEnds() {
        ScrollLockFixture f;
        // The call does more than answer: when it accepts, it also starts the scrolling-to-top
        // state, which lasts until didScrollToTop.
        QVERIFY(f.machine.shouldScrollToTop());
        QVERIFY(f.machine.isScrollingToTop());
        f.machine.didScrollToTop();
        QVERIFY(!f.machine.isScrollingToTop());
    }
};

VANTREL_TEST_CLASS(ScrollLockMachineTest)
#include "ScrollLockMachineTest.moc"
