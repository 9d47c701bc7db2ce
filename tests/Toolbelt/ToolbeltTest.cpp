/*
 * Checks the small value helpers of Toolbelt: bounds-checked lookup, clamping, pairing published
 * values with their predecessors, and changing a copy. Each slot builds its own inputs, so the
 * tests share no state and can run in any order. Only the publisher test needs a polled wait; the
 * coroutine cases block on awaitTask instead.
 */
#include "Support/Await.h"
#include "Support/TestMain.h"
#include "Toolbelt/Clamped.h"
#include "Toolbelt/MainActorPublished.h"
#include "Toolbelt/Safe.h"
#include "Toolbelt/With.h"
#include "Toolbelt/WithPrevious.h"

#include <QList>

using namespace Toolbelt;
using TestSupport::awaitTask;

namespace {
// Two fields, so a test that changes one can also see whether the other was carried over.
struct Draft {
    QString title;
    int count = 0;
};
} // namespace

class ToolbeltTest : public QObject {
    Q_OBJECT

private slots:
    void safeYieldsNothingOutOfRange() {
        const std::vector<int> empty;
        const QList<int> two{10, 20};
        QCOMPARE(safe(empty, 0), std::optional<int>());
        QCOMPARE(safe(two, 1), std::optional<int>(20));
        QCOMPARE(safe(two, 2), std::optional<int>());
        // A negative signed index yields nothing, and the next call shows an unsigned index is
        // accepted too.
        QCOMPARE(safe(two, -1), std::optional<int>());
        QCOMPARE(safe(two, std::size_t(0)), std::optional<int>(10));
    }

    void clampedBoundsToTheClosedRange_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("expected");
        QTest::newRow("above") << 1.5 << 1.0;
        QTest::newRow("below") << -3.0 << 0.0;
        QTest::newRow("inside") << 0.25 << 0.25;
        QTest::newRow("lower bound") << 0.0 << 0.0;
        QTest::newRow("upper bound") << 1.0 << 1.0;
    }
    void clampedBoundsToTheClosedRange() {
        // The fetched names and types must match the columns added in the _data slot.
        QFETCH(double, value);
        QFETCH(double, expected);
        QCOMPARE(clamped(value, ClosedRange<double>{0.0, 1.0}), expected);
    }

    void withPreviousPairsEachValueWithTheOneBefore() {
        MainActorPublished<int> value(1);
        std::vector<WithPrevious<int>> seen;
        auto sub = withPrevious(value.publisher()).subscribe(this, [&](const WithPrevious<int> &p) {
            seen.push_back(p);
        });
        value.set(2);
        value.set(3);
        // Three pairs from two set() calls: the initial 1 is delivered as well, with no
        // predecessor.
        QTRY_COMPARE_WITH_TIMEOUT(int(seen.size()), 3, TestSupport::eventWaitMs);
        QCOMPARE(seen[0], (WithPrevious<int>{std::nullopt, 1}));
        QCOMPARE(seen[1], (WithPrevious<int>{1, 2}));
        QCOMPARE(seen[2], (WithPrevious<int>{2, 3}));
    }

    void withChangesACopyOnly() {
        const Draft original{"draft", 1};
        const Draft changed = with(original, [](Draft &d) { d.title = "final"; });
        QCOMPARE(changed.title, QString("final"));
        QCOMPARE(changed.count, 1);
        QCOMPARE(original.title, QString("draft"));
    }

    void asyncWithReturnsTheCopyOrThrowsAndLeavesTheValue() {
        const Draft original{"draft", 1};
        const Draft changed = awaitTask(with(original, [](Draft &d) -> QCoro::Task<void> {
            d.count = 2;
            co_return;
        }));
        QCOMPARE(changed.count, 2);
        QCOMPARE(original.count, 1);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 awaitTask(with(original, [](Draft &d) -> QCoro::Task<void> {
                                     d.count = 3;
                                     throw std::runtime_error("refused");
                                     // Never reached, but it makes the lambda a coroutine; without
                                     // it the exception would leave the call itself, not the
                                     // awaited task.
                                     co_return;
                                 })));
        // The copy had already reached 3 when the throw came.
        QCOMPARE(original.count, 1);
    }
};

VANTREL_TEST_CLASS(ToolbeltTest)
#include "ToolbeltTest.moc"
