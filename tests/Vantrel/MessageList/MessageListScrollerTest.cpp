// The scroll lock on a real ListView, rendered offscreen at 390 x 844 and 1024 x 768: pinned to the
// end after a load; under the last-item-top lock a growing reply keeps its top in place; a drag
// unlocks and growth no longer moves the view; a drag that ends near the end relocks; a growing
// bottom margin (the keyboard) re-pins; the indicator flashes; no row delegate is made again while
// the last row grows. The rows are stand-ins whose heights the test sets, the moves those the
// controller asks for.
#include "Vantrel/UI/MessageList/MessageListScroller.h"
#include "RenderedView.h"
#include "Support/Await.h"
#include "Support/TestMain.h"

#include <QSignalSpy>

using namespace Vantrel;
using MessageListTesting::addSizeRows;
using MessageListTesting::RenderedView;

namespace {

const char *listQml = R"(
import QtQuick
import Vantrel
Item {
    id: root
    property alias list: list
    property alias scroller: scroller
    property int created: 0
    function add(count, height) {
        for (let i = 0; i < count; ++i)
            rows.append({rowHeight: height})
    }
    function setLastHeight(height) { rows.setProperty(rows.count - 1, "rowHeight", height) }
    ListModel { id: rows }
    ListView {
        id: list
        anchors.fill: parent
        model: rows
        reuseItems: true
        topMargin: 20
        bottomMargin: 110
        boundsBehavior: Flickable.StopAtBounds
        delegate: Rectangle {
            required property real rowHeight
            width: ListView.view.width
            height: rowHeight
            color: "#ccddee"
            border.color: "#334455"
            Component.onCompleted: root.created++
        }
    }
    MessageListScroller { id: scroller; list: MessageListAdaptor { listView: list } }
}
)";

struct Shown : RenderedView {
    MessageListScroller *scroller = nullptr;
    QQuickItem *list = nullptr;

    explicit Shown(QSize size) {
        QQmlComponent component(&engine);
        component.setData(listQml, QUrl(QStringLiteral("qrc:/test/List.qml")));
        show(component, size);
        if (!view)
            return;
        scroller = view->property("scroller").value<MessageListScroller *>();
        list = view->property("list").value<QQuickItem *>();
    }
    void append(int count, double height) {
        QMetaObject::invokeMethod(view.get(), "add", Q_ARG(QVariant, count), Q_ARG(QVariant, height));
    }
    int count() const { return list->property("count").toInt(); }
    void setLastHeight(double height) {
        QMetaObject::invokeMethod(view.get(), "setLastHeight", Q_ARG(QVariant, height));
    }
    double distance() const { return scroller->distanceToBottom(); }
    double contentY() const { return list->property("contentY").toDouble(); }
    // The top of the last row relative to the top of the visible area.
    double lastRowTop() const {
        QQuickItem *item = nullptr;
        QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, item),
                                  Q_ARG(int, count() - 1));
        return item ? item->y() - contentY() - list->property("topMargin").toDouble() : -1e9;
    }
    // A slow drag by the finger that comes to rest before the lift (no fling): dy > 0 moves the
    // content down (toward the top). The events' own times say how slow it is.
    void drag(double dy) {
        const QPoint start(list->width() / 2, dy > 0 ? 60 : int(list->height()) - 200);
        QTest::mousePress(&window, Qt::LeftButton, {}, start);
        const int steps = 20;
        for (int i = 1; i <= steps; ++i)
            QTest::mouseMove(&window, start + QPoint(0, int(dy * i / steps)), 40);
        QTest::mouseMove(&window, start + QPoint(0, int(dy)), 500);
        QTest::mouseRelease(&window, Qt::LeftButton, {}, start + QPoint(0, int(dy)), 500);
        frames();
        QTRY_VERIFY_WITH_TIMEOUT(!list->property("moving").toBool(), TestSupport::eventWaitMs);
    }

    void loadConversation() {
        append(40, 120);
        scroller->lockScroll(ScrollLock::bottom, ScrollAnimation::none);
        frames();
    }
};

} // namespace

class MessageListScrollerTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { RenderedView::useSoftwareRendering(); }

    void pinnedToTheEndAfterALoad_data() { addSizeRows(); }
    void pinnedToTheEndAfterALoad() {
        QFETCH(QSize, size);
        Shown s(size);
        QVERIFY(s.view);
        s.loadConversation();
        QTRY_VERIFY_WITH_TIMEOUT(std::abs(s.distance()) < 1, TestSupport::eventWaitMs);
        QCOMPARE(s.scroller->lockName(), QStringLiteral("bottom"));
    }

    void aGrowingReplyKeepsItsTop_data() { addSizeRows(); }
    void aGrowingReplyKeepsItsTop() {
        QFETCH(QSize, size);
        Shown s(size);
        s.loadConversation();
        s.append(1, 40);
        s.scroller->lockScroll(ScrollLock::lastItemTop, ScrollAnimation::quick);
        s.frames(10);
        const int createdBefore = s.view->property("created").toInt();
        const double visible = size.height() - 20 - 110;
        for (double height = 60; height <= 2400; height += 60) {
            s.setLastHeight(height);
            s.scroller->lockScroll(ScrollLock::lastItemTop, ScrollAnimation::quick);
            s.frames(2);
            if (height >= visible)
                QTRY_VERIFY_WITH_TIMEOUT(std::abs(s.lastRowTop()) <= 1, TestSupport::eventWaitMs);
        }
        QTRY_VERIFY_WITH_TIMEOUT(std::abs(s.lastRowTop()) <= 1, TestSupport::eventWaitMs);
        // A growing row makes no delegate.
        QCOMPARE(s.view->property("created").toInt(), createdBefore);
    }

    void aDragUnlocksAndGrowthNoLongerMoves_data() { addSizeRows(); }
    void aDragUnlocksAndGrowthNoLongerMoves() {
        QFETCH(QSize, size);
        Shown s(size);
        s.loadConversation();
        s.drag(300);
        QCOMPARE(s.scroller->lockName(), QString());
        QVERIFY(s.distance() > 200);
        // The rows keep their places (the list's origin follows its estimate of the rows above).
        const double contentY = s.contentY();
        for (double height = 200; height <= 800; height += 100) {
            s.setLastHeight(height);
            s.frames(2);
        }
        QCOMPARE(s.contentY(), contentY);
    }

    void aDragEndingNearTheEndRelocks_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<double>("above");
        QTest::addColumn<bool>("relocks");
        QTest::newRow("phone, ends near") << QSize(390, 844) << 20.0 << true;
        QTest::newRow("phone, ends far") << QSize(390, 844) << 300.0 << false;
        QTest::newRow("wide, ends near") << QSize(1024, 768) << 20.0 << true;
    }
    void aDragEndingNearTheEndRelocks() {
        QFETCH(QSize, size);
        QFETCH(double, above);
        QFETCH(bool, relocks);
        Shown s(size);
        s.loadConversation();
        s.drag(above + 100);
        QVERIFY(s.distance() >= above);
        // Back toward the end by the finger's 100 less the drag threshold.
        s.drag(-100);
        QCOMPARE(s.distance() <= ScrollLockMachine::bottomLockThreshold, relocks);
        QCOMPARE(s.scroller->lockName(), relocks ? QStringLiteral("bottom") : QString());
    }

    void aGrowingBottomMarginRepins_data() { addSizeRows(); }
    void aGrowingBottomMarginRepins() {
        QFETCH(QSize, size);
        Shown s(size);
        s.loadConversation();
        s.list->setProperty("bottomMargin", 110 + 300);
        s.frames();
        QTRY_VERIFY_WITH_TIMEOUT(std::abs(s.distance()) < 1, TestSupport::eventWaitMs);
        // Unlocked, the view stays.
        s.drag(300);
        const double contentY = s.contentY();
        s.list->setProperty("bottomMargin", 110 + 500);
        s.frames();
        QCOMPARE(s.contentY(), contentY);
    }

    void anErrorRowAppearsPinned() {
        Shown s(QSize(390, 844));
        s.loadConversation();
        s.append(1, 90);
        s.scroller->lockScroll(ScrollLock::bottom, ScrollAnimation::list);
        QTRY_VERIFY_WITH_TIMEOUT(std::abs(s.distance()) < 1, TestSupport::eventWaitMs);
    }

    void theIndicatorFlashesForATallReply() {
        Shown s(QSize(390, 844));
        s.loadConversation();
        QSignalSpy flashes(s.scroller, &MessageListScroller::flashRequested);
        s.append(1, 1500);
        s.scroller->lockScroll(ScrollLock::lastItemTop, ScrollAnimation::quick);
        s.frames(10);
        QCOMPARE(flashes.count(), 1);
    }

    void scrollToTopIsGated() {
        Shown s(QSize(390, 844));
        s.loadConversation();
        s.scroller->setCanScrollToTop(false);
        s.scroller->scrollToTop();
        s.frames();
        QCOMPARE(s.scroller->lockName(), QStringLiteral("bottom"));
        s.scroller->setCanScrollToTop(true);
        s.scroller->scrollToTop();
        QCOMPARE(s.scroller->lockName(), QString());
        QVERIFY(s.scroller->scrollingToTop());
        QTRY_VERIFY_WITH_TIMEOUT(!s.scroller->scrollingToTop(), TestSupport::eventWaitMs);
        QCOMPARE(s.contentY() - s.list->property("originY").toDouble(), -20.0);
    }
};

VANTREL_GUI_TEST_CLASS(MessageListScrollerTest)
#include "MessageListScrollerTest.moc"
