// The list controller against a fake coordinator (the state published before the messages, as the
// real one does) and a recording list: the scroll decisions of a load, a send, a stream, an error
// and a list the user scrolled away from; the trailing slot; the new-chat hint with a fixed draw;
// the edge swipes; the scroll to a message after the first show, once per id; the focus request;
// the typing indicator's place on the cursor channel, which keeps no event.
#include "Vantrel/UI/MessageList/MessageListController.h"
#include "Platform/Reactive/Published.h"
#include "Support/Await.h"
#include "Support/TestMain.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSignalSpy>

using namespace Vantrel;
using std::chrono::milliseconds;
using Tarvik::ConversationState;
using Tarvik::Message;
using Tarvik::MessageList;

namespace {

// Whatever is not a parameter is fixed, the default Instant included, so two calls with the same
// arguments build equal messages. anEqualListChangesNothing depends on that; a time taken from the
// real clock here would make each list a new one.
Message controllerMessage(const QString &id, Message::Role role, const QString &text, bool complete = true,
                          bool canContinue = false) {
    return Message(id, QStringLiteral("c1"), id, role, Message::Markdown{text}, Tarvik::Instant(), complete,
                   false, false, canContinue, Message::ModelType::qrm4);
}

// One recorded call of lockScroll. The defaulted comparison lets QCOMPARE check whole lists of
// calls, so a test fails on a wrong order, a wrong animation or one call too many.
struct LockCall {
    std::optional<ScrollLock> lock;
    ScrollAnimation animation;
    bool operator==(const LockCall &) const = default;
};

// Scrolls nothing: it keeps the lock it was last given and notes each request, so the controller's
// decisions can be read without a real list.
class RecordingScroller final : public QObject, public ListScroller {
public:
    // Starts at the bottom, so the controller finds a list that follows its end. Tests write to it
    // directly to play the user: nullopt is a list scrolled away.
    std::optional<ScrollLock> current = ScrollLock::bottom;
    QList<LockCall> calls;
    QList<int> rowScrolls;

    std::optional<ScrollLock> lock() const override { return current; }
    // The lock is kept as well as noted, because the controller's next decision may ask lock() and
    // has to find the one it set itself.
    void lockScroll(std::optional<ScrollLock> lock, ScrollAnimation animation) override {
        current = lock;
        calls << LockCall{lock, animation};
    }
    // Going to a row gives up the lock. The index is noted unchecked, so the -1 for an id without
    // a row shows up in rowScrolls.
    void scrollToRow(int index) override {
        current = std::nullopt;
        rowScrolls << index;
    }
};

// Members are destroyed from the last to the first: the bag of subscriptions goes before the
// controller, and the controller before the scroller, the clock and the counters its callbacks
// write to. Keep that order when adding a field. The callbacks capture this, so a fixture has to
// stay where it was made.
struct ControllerFixture {
    Platform::Published<ConversationState> state{ConversationState::ready()};
    Platform::Published<MessageList> messages;
    std::shared_ptr<Platform::ManualClock> clock = std::make_shared<Platform::ManualClock>();
    RecordingScroller scroller;
    std::shared_ptr<CursorEvents> cursorEvents = std::make_shared<CursorEvents>();
    // Lies above the highest draw that still gives a hint (10, see newChatHint_data), so a test
    // that ends a stream gets no hint unless it sets a lower draw.
    int draw = 50;
    bool performedSlide = false;
    bool composerHasText = false;
    QList<QString> continued;
    int stops = 0;
    int newThreads = 0;
    QList<bool> histories;
    std::unique_ptr<MessageListController> controller;
    Platform::SubscriptionBag bag;

    ControllerFixture() {
        // The callbacks are matched by position, and several have the same signature, so swapping
        // two of them would still compile. They read the fixture's fields when called, which lets
        // a test change draw or composerHasText after the controller is made.
        controller = std::make_unique<MessageListController>(MessageListController::Dependencies{
            [this](const Message &m) { continued << m.id; }, [this] { ++stops; }, [this] { ++newThreads; },
            [this] { return performedSlide; }, [this] { return composerHasText; }, [this] { return draw; },
            clock, cursorEvents});
        // No context object is given, so the connection lasts as long as the controller; histories
        // is declared before the controller and therefore outlives it.
        QObject::connect(controller.get(), &MessageListController::historyRequested,
                         [this](bool show) { histories << show; });
        // Attached before the subscriptions, so no delivery can find the controller without a
        // list.
        controller->attachScroller(&scroller);
        // The view model mirrors the coordinator: the state first.
        bag += state.subscribe(controller.get(),
                               [this](const ConversationState &s) { controller->setState(s); });
        bag += messages.subscribe(controller.get(),
                                  [this](const MessageList &m) { controller->setMessages(m); });
        // Runs what subscribing may have queued, so each test starts from a controller that has
        // already taken in the ready state and the empty list. None of it may lock the list: the
        // first test expects a single call after its first load.
        settle();
    }
    // Deliveries are queued.
    static void settle() { QCoreApplication::processEvents(); }
    // The state is set first and both deliveries run in the one settle, so the controller sees the
    // new state while it still holds the old messages. A single publish can thus cause two locks,
    // one for the state and one for the messages, as aSendLocksTheReplysTopUntilItEnds shows.
    void publish(ConversationState s, QList<Message> list) {
        state.set(std::move(s));
        messages.set(MessageList(std::move(list)));
        settle();
    }
    // Even numbers are the user's, odd ones the assistant's, and all are complete: conversation(3)
    // ends with the user's m2, conversation(4) with the reply m3. A longer conversation begins
    // with the same messages as a shorter one, so going from 6 to 7 reads as one message added.
    static QList<Message> conversation(int n) {
        QList<Message> list;
        for (int i = 0; i < n; ++i)
            list << controllerMessage(QStringLiteral("m%1").arg(i),
                                      i % 2 ? Message::Role::assistant : Message::Role::user,
                                      QStringLiteral("text %1").arg(i));
        return list;
    }
};

} // namespace

// Each test that needs a controller builds its own fixture, so no lock, counter or clock time
// carries over. Delays run on the manual clock; real waiting happens just in the QTRY checks,
// where the answer arrives through the event loop.
class MessageListControllerTest : public QObject {
    Q_OBJECT

private slots:
    void aLoadJumpsToTheBottomAndLaterChangesAnimate() {
        ControllerFixture f;
        f.publish(ConversationState::ready(), ControllerFixture::conversation(6));
        // The whole list is compared: publishing ready once more must add no lock of its own
        // beside the jump of the load.
        QCOMPARE(f.scroller.calls, (QList<LockCall>{{ScrollLock::bottom, ScrollAnimation::none}}));
        f.publish(ConversationState::ready(), ControllerFixture::conversation(7));
        QCOMPARE(f.scroller.calls.last(), (LockCall{ScrollLock::bottom, ScrollAnimation::quick}));
    }

    // Sending: the state pins the end, then the prompt and the typing indicator pin the reply's top;
    // every streamed event keeps that lock; the error row pins the end.
    void aSendLocksTheReplysTopUntilItEnds() {
        ControllerFixture f;
        f.publish(ConversationState::ready(), ControllerFixture::conversation(4));
        // Forgets the jump of the load, so that the calls below are those of the send alone.
        f.scroller.calls.clear();
        auto list = ControllerFixture::conversation(4);
        list << controllerMessage("p", Message::Role::user, "Hello")
             << controllerMessage("r", Message::Role::assistant, Message::typingIndicator(), false);
        f.publish(ConversationState::awaitingResponse(), list);
        // Two deliveries, two locks. At the first the prompt is not in the list yet, so the end is
        // pinned; at the second the reply is the last item and its top is pinned.
        QCOMPARE(f.scroller.calls, (QList<LockCall>{{ScrollLock::bottom, ScrollAnimation::list},
                                                    {ScrollLock::lastItemTop, ScrollAnimation::quick}}));
        QCOMPARE(f.controller->trailingItem(), MessageListController::TrailingItem::StopButton);

        f.scroller.calls.clear();
        // Each text replaces the last message under the same id, as a growing snapshot does, so
        // the list keeps its six messages.
        for (const QString text : {"Par", "Paris is", "Paris is the capital"}) {
            list.last() = controllerMessage("r", Message::Role::assistant, text, false);
            f.publish(ConversationState::receivingResponse(), list);
        }
        // Three snapshots give exactly three locks, all from the messages: neither the step from
        // awaiting to receiving nor the repeated receiving state adds one.
        QCOMPARE(f.scroller.calls, QList<LockCall>(3, {ScrollLock::lastItemTop, ScrollAnimation::quick}));

        list.last() = controllerMessage("r", Message::Role::assistant, "Paris is the capital.", true);
        // The reply is now complete and cannot be continued, so the trailing slot empties. The
        // scroll calls of this last step are left unchecked.
        f.publish(ConversationState::ready(), list);
        QCOMPARE(f.controller->trailingItem(), MessageListController::TrailingItem::None);
    }

    void anErrorPinsTheEnd() {
        ControllerFixture f;
        auto list = ControllerFixture::conversation(4);
        f.publish(ConversationState::ready(), list);
        // Set by hand to the lock a reply leaves behind. It has to be some lock: with none the
        // list would count as scrolled away and would not follow.
        f.scroller.current = ScrollLock::lastItemTop;
        f.scroller.calls.clear();
        list << controllerMessage("p", Message::Role::user, "Hello");
        f.publish(ConversationState::erroredOut(Tarvik::ConversationCoordinatorError(
                      Tarvik::ConversationCoordinatorError::Kind::unknown)),
                  list);
        // The first lock comes from the error state, the second from the fifth message. Both go to
        // the bottom although the list was pinned to the last item's top before.
        QCOMPARE(f.scroller.calls, (QList<LockCall>{{ScrollLock::bottom, ScrollAnimation::list},
                                                    {ScrollLock::bottom, ScrollAnimation::quick}}));
    }

    void aListScrolledAwayDoesNotFollow() {
        ControllerFixture f;
        f.publish(ConversationState::ready(), ControllerFixture::conversation(4));
        f.scroller.current = std::nullopt;
        f.scroller.calls.clear();
        auto list = ControllerFixture::conversation(4);
        list << controllerMessage("r", Message::Role::assistant, "Growing", false);
        f.publish(ConversationState::receivingResponse(), list);
        // The same row grows, after a new row was added above: neither kind of change may pull
        // back a list without a lock.
        list.last() = controllerMessage("r", Message::Role::assistant, "Growing more", false);
        f.publish(ConversationState::receivingResponse(), list);
        QVERIFY(f.scroller.calls.isEmpty());
    }

    // The view model keeps the controller while the list on screen may go (a sheet closed): what comes
    // after reaches no list. Under the address sanitizer a touch of the list that went fails here.
    void aListThatWentIsNoLongerFollowed() {
        ControllerFixture f;
        // On the heap, so that it can be destroyed while the controller lives on; the fixture's
        // own scroller would last as long as the fixture.
        auto gone = std::make_unique<RecordingScroller>();
        f.controller->attachScroller(gone.get());
        f.publish(ConversationState::ready(), ControllerFixture::conversation(2));
        // Shows that the controller did follow this list; without it the rest could pass because
        // the list was never attached.
        QCOMPARE(gone->calls.size(), 1);
        gone.reset();
        f.publish(ConversationState::awaitingResponse(), ControllerFixture::conversation(3));
        f.controller->contentWillResize();
        f.controller->scrollToMessage(QStringLiteral("m1"));
    }

    void anEqualListChangesNothing() {
        ControllerFixture f;
        f.publish(ConversationState::ready(), ControllerFixture::conversation(4));
        f.scroller.calls.clear();
        // Built anew, so it equals the old list by content and not by being the same object. It is
        // set directly rather than through publish, which would set the state again too.
        f.messages.set(MessageList(ControllerFixture::conversation(4)));
        ControllerFixture::settle();
        QVERIFY(f.scroller.calls.isEmpty());
    }

    void aGrowingRowRelocksOnlyUnderTheBottomLock_data() {
        // The lock travels as an int so that -1 can stand for no lock; this holds as long as no
        // value of ScrollLock is negative.
        QTest::addColumn<int>("lock");
        QTest::addColumn<bool>("relocks");
        QTest::newRow("bottom") << int(ScrollLock::bottom) << true;
        QTest::newRow("last item top") << int(ScrollLock::lastItemTop) << false;
        QTest::newRow("none") << -1 << false;
    }
    void aGrowingRowRelocksOnlyUnderTheBottomLock() {
        QFETCH(int, lock);
        QFETCH(bool, relocks);
        ControllerFixture f;
        f.publish(ConversationState::ready(), ControllerFixture::conversation(4));
        // Set after the publish, because the load itself locks the bottom and would overwrite it.
        f.scroller.current = lock < 0 ? std::nullopt : std::optional(ScrollLock(lock));
        f.scroller.calls.clear();
        f.controller->contentWillResize();
        // Under the bottom lock the same lock is asked for again, with the list animation. The
        // other two cases expect no call at all, not even one that repeats the present lock.
        const QList<LockCall> expected =
            relocks ? QList<LockCall>{{ScrollLock::bottom, ScrollAnimation::list}} : QList<LockCall>{};
        QCOMPARE(f.scroller.calls, expected);
    }

    void trailingSlot_data() {
        QTest::addColumn<bool>("empty");
        QTest::addColumn<bool>("complete");
        QTest::addColumn<bool>("canContinue");
        QTest::addColumn<MessageListController::TrailingItem>("expected");
        using T = MessageListController::TrailingItem;
        // With no message the other two columns are not used. In the rest, being continuable wins
        // over being incomplete: the last row expects the continue button although its reply is
        // unfinished.
        QTest::newRow("no message") << true << true << false << T::None;
        QTest::newRow("complete") << false << true << false << T::None;
        QTest::newRow("streaming") << false << false << false << T::StopButton;
        QTest::newRow("can be continued") << false << true << true << T::ContinueButton;
        QTest::newRow("incomplete, can be continued") << false << false << true << T::ContinueButton;
    }
    void trailingSlot() {
        QFETCH(bool, empty);
        QFETCH(bool, complete);
        QFETCH(bool, canContinue);
        QFETCH(MessageListController::TrailingItem, expected);
        ControllerFixture f;
        // The fixture starts with an empty list and an equal list changes nothing, so the case
        // without a message needs one to take away first. The state stays ready in every case,
        // which shows that the slot follows the last message and not the state.
        f.publish(ConversationState::ready(), {controllerMessage("x", Message::Role::user, "before", false)});
        f.publish(ConversationState::ready(),
                  empty ? QList<Message>{}
                        : QList<Message>{controllerMessage("r", Message::Role::assistant, "reply", complete,
                                                           canContinue)});
        QCOMPARE(f.controller->trailingItem(), expected);
    }

    void stopAndContinueActOnTheLastMessage() {
        ControllerFixture f;
        // Without any message both calls have to come to nothing: there is no last message to act
        // on.
        f.controller->stop();
        f.controller->continueLastMessage();
        QCOMPARE(f.stops, 0);
        QVERIFY(f.continued.isEmpty());
        f.publish(ConversationState::ready(), ControllerFixture::conversation(3));
        f.controller->stop();
        f.controller->continueLastMessage();
        QCOMPARE(f.stops, 1);
        // The last of three messages is m2, a complete message of the user's that is not marked as
        // continuable. Both calls still go through, so the controller leaves it to its caller to
        // offer them at the right time.
        QCOMPARE(f.continued, QList<QString>{"m2"});
    }

    void newChatHint_data() {
        QTest::addColumn<int>("draw");
        QTest::addColumn<bool>("performed");
        QTest::addColumn<bool>("text");
        QTest::addColumn<bool>("hint");
        // The limit is inclusive: 10 still hints, 11 does not. The last two rows use draw 0, which
        // would hint by itself, so just the slide or the composer's text can hold it back.
        QTest::newRow("draw 0") << 0 << false << false << true;
        QTest::newRow("draw 10") << 10 << false << false << true;
        QTest::newRow("draw 11") << 11 << false << false << false;
        QTest::newRow("draw 100") << 100 << false << false << false;
        QTest::newRow("slide performed") << 0 << true << false << false;
        QTest::newRow("composer holds text") << 0 << false << true << false;
    }
    void newChatHint() {
        QFETCH(int, draw);
        QFETCH(bool, performed);
        QFETCH(bool, text);
        QFETCH(bool, hint);
        ControllerFixture f;
        // The hint belongs to the end of a stream, so the conversation has to be receiving before
        // it turns ready below.
        f.publish(ConversationState::receivingResponse(), ControllerFixture::conversation(2));
        f.draw = draw;
        f.performedSlide = performed;
        f.composerHasText = text;
        QSignalSpy hints(f.controller.get(), &MessageListController::newChatHintRequested);
        f.publish(ConversationState::ready(), ControllerFixture::conversation(2));
        // 999 ms and then 1 ms more place the hint at one full second after the stream's end and
        // not before.
        f.clock->advance(milliseconds(999));
        ControllerFixture::settle();
        QCOMPARE(hints.count(), 0);
        f.clock->advance(milliseconds(1));
        QTRY_COMPARE_WITH_TIMEOUT(hints.count(), hint ? 1 : 0, TestSupport::eventWaitMs);
        // The wait above passes at once where no hint is expected, so the queue is run again and
        // the count compared once more: a late or a second hint fails here.
        ControllerFixture::settle();
        QCOMPARE(hints.count(), hint ? 1 : 0);
    }

    void noHintForAnEmptyConversation() {
        ControllerFixture f;
        f.draw = 0;
        QSignalSpy hints(f.controller.get(), &MessageListController::newChatHintRequested);
        f.publish(ConversationState::receivingResponse(), {});
        f.publish(ConversationState::ready(), {});
        // Draw 0 would allow a hint, so a sleeper on the clock would mean that its delay had
        // begun. None may wait for an empty conversation.
        QCOMPARE(f.clock->pendingSleepers(), 0);
    }

    void edgeSwipesAskOncePerGesture() {
        ControllerFixture f;
        // Both edges are answered within the call, since nothing runs the event loop before the
        // checks: the left one asks for the history, the right one for a new thread.
        f.controller->edgeSwipeRecognised(MessageListController::Edge::Left);
        f.controller->edgeSwipeRecognised(MessageListController::Edge::Right);
        QCOMPARE(f.histories, QList<bool>{true});
        QCOMPARE(f.newThreads, 1);
    }

    // A scroll id that arrives before the list has shown waits for it; of two, only the later one
    // runs; the same id given again does not drop the lock again.
    void scrollToMessageWaitsForTheFirstShow() {
        ControllerFixture f;
        f.publish(ConversationState::ready(), ControllerFixture::conversation(6));
        f.controller->scrollToMessage("m1");
        f.controller->scrollToMessage("m3");
        QVERIFY(f.scroller.rowScrolls.isEmpty());
        f.controller->shown();
        // Being shown is not enough: readiness comes through the event loop, later than this call,
        // and the waiting scroll runs by then. Row 3 is where m3 stands.
        QVERIFY(!f.controller->readyToScroll());
        QTRY_VERIFY_WITH_TIMEOUT(f.controller->readyToScroll(), TestSupport::eventWaitMs);
        QCOMPARE(f.scroller.rowScrolls, QList<int>{3});

        // The scroll to the row dropped the lock. It is put back, as if the user had returned to
        // the end, so that a second drop by the same id would be seen.
        f.scroller.current = ScrollLock::bottom;
        f.controller->scrollToMessage("m3");
        QCOMPARE(f.scroller.rowScrolls, QList<int>{3});
        QCOMPARE(f.scroller.lock(), ScrollLock::bottom);
        // A new id is acted on even when no message has it: the list is asked for row -1, so a
        // ListScroller has to cope with that index.
        f.controller->scrollToMessage("gone");
        QCOMPARE(f.scroller.rowScrolls, (QList<int>{3, -1}));
    }

    void focusIsServedAQuarterSecondLater() {
        ControllerFixture f;
        QSignalSpy served(f.controller.get(), &MessageListController::focusServed);
        f.controller->requestFocus();
        // Requests are not merged: two of them are served twice, each a full 250 ms after it was
        // made.
        f.controller->requestFocus();
        f.clock->advance(milliseconds(249));
        ControllerFixture::settle();
        QCOMPARE(served.count(), 0);
        f.clock->advance(milliseconds(1));
        QTRY_COMPARE_WITH_TIMEOUT(served.count(), 2, TestSupport::eventWaitMs);
    }

    // The typing indicator's first character, from the first text item (children first), only in a
    // conversation of fewer than three messages.
    void theTypingIndicatorReportsItsCursor_data() {
        QTest::addColumn<int>("earlier");
        QTest::addColumn<bool>("indicator");
        QTest::addColumn<int>("events");
        // The reply counts too: one earlier message and the reply make two, below the limit of
        // three; two earlier ones and the reply reach it, and nothing is sent.
        QTest::newRow("new conversation") << 1 << true << 1;
        QTest::newRow("three messages") << 2 << true << 0;
        QTest::newRow("a reply with text") << 1 << false << 0;
    }
    void theTypingIndicatorReportsItsCursor() {
        QFETCH(int, earlier);
        QFETCH(bool, indicator);
        QFETCH(int, events);
        ControllerFixture f;
        auto list = ControllerFixture::conversation(earlier);
        list << controllerMessage("r", Message::Role::assistant,
                                  indicator ? Message::typingIndicator() : "Hi", false);
        f.publish(ConversationState::awaitingResponse(), list);
        // Declared before the view so that it is destroyed after it: an item must not outlive the
        // engine that made it.
        QQmlEngine engine;
        QQmlComponent component(&engine);
        // The wanted text lies one level deeper than the other but under the earlier child, so a
        // search that goes down each child in turn finds it first, while one that went level by
        // level would take the second.
        component.setData("import QtQuick\n"
                          "Item { width: 300; height: 80\n"
                          "  Item { x: 16; y: 8; width: 200; height: 40\n"
                          "    TextEdit { objectName: 'first'; x: 4; y: 2; text: '\u2B24' } }\n"
                          "  TextEdit { objectName: 'second'; y: 50; text: 'later' } }",
                          QUrl("qrc:/test/Row.qml"));
        std::unique_ptr<QQuickItem> view(qobject_cast<QQuickItem *>(component.create()));
        QVERIFY2(view, qPrintable(component.errorString()));
        QList<CursorEvent> sent;
        auto subscription =
            f.cursorEvents->events().subscribe(f.controller.get(), [&](const CursorEvent &e) { sent << e; });
        f.controller->rowShown(int(list.size()) - 1, view.get(), view.get());
        QTRY_COMPARE_WITH_TIMEOUT(sent.size(), events, TestSupport::eventWaitMs);
        ControllerFixture::settle();
        QCOMPARE(sent.size(), events);
        if (events) {
            QCOMPARE(sent.front().textItem->objectName(), QStringLiteral("first"));
            QCOMPARE(sent.front().view.data(), view.get());
            // The rectangle is in the view's coordinates: 16 of the inner item and 4 of the text
            // item make 20. The width depends on the font, so it is just required to be positive.
            QCOMPARE(sent.front().rect.topLeft().x(), 20.0);
            QVERIFY(sent.front().rect.width() > 0);
        }
    }

    void theCursorChannelKeepsNoEvent() {
        CursorEvents channel;
        QObject listener;
        // Sent while nobody listens. The listener below must not get it, or a late subscriber
        // would act on a cursor place that is long past.
        channel.send({QRectF(1, 2, 3, 4), {}, {}});
        QList<QRectF> received;
        auto subscription =
            channel.events().subscribe(&listener, [&](const CursorEvent &e) { received << e.rect; });
        channel.send({QRectF(5, 6, 7, 8), {}, {}});
        QTRY_COMPARE_WITH_TIMEOUT(received.size(), 1, TestSupport::eventWaitMs);
        // One more turn of the queue, so that an event replayed late would be counted as well.
        ControllerFixture::settle();
        QCOMPARE(received, QList<QRectF>{QRectF(5, 6, 7, 8)});
    }
};

VANTREL_GUI_TEST_CLASS(MessageListControllerTest)
#include "MessageListControllerTest.moc"
