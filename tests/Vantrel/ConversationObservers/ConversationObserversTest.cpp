// The four observers of a conversation over a scripted coordinator (its state and messages as
// published values) and the session's fakes: background time from the first streaming state to the
// end and its expiry, the screen kept awake exactly while a reply streams (also with two
// conversations and at stop), notification and typing haptics, sentences read aloud, and the order
// in which every coordinator gets them.
#include "Platform/Session/BackgroundTaskSource.h"
#include "Platform/Session/ScreenReader.h"
#include "Platform/Session/ScreenSleepInhibitor.h"
#include "Support/Await.h"
#include "Support/RecordingHapticEngine.h"
#include "Support/RecordingLogger.h"
#include "Support/TestMain.h"
#include "Tarvik/Conversation.h"
#include "Vantrel/ConversationObservers/AnnouncementConversationObserver.h"
#include "Vantrel/ConversationObservers/BackgroundTaskConversationObserver.h"
#include "Vantrel/ConversationObservers/ConversationObserverServices.h"
#include "Vantrel/ConversationObservers/HapticConversationObserver.h"
#include "Vantrel/ConversationObservers/IdleStateConversationObserver.h"
#include "Vantrel/ConversationObservers/TypingHaptics.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QSignalSpy>

using Platform::Session::FakeBackgroundTasks;
using Platform::Session::FakeScreenReader;
using Tarvik::ConversationState;
using Tarvik::Message;
using Tarvik::MessageList;

namespace {

// A coordinator as the observers see it, driven by the test.
struct ScriptedConversation {
    // Starts as ready, the state in which no reply streams; a test moves it by hand, and nothing
    // here checks that one state may follow another.
    Platform::Published<ConversationState> state{ConversationState::ready()};
    Platform::Published<MessageList> messages;
    int cancels = 0;

    // The getters and the cancel callback capture this, so the conversation must outlive every
    // observer built from it and must not move. Each test declares it before its observers, which
    // are then destroyed first.
    Vantrel::ObservedConversation observed() {
        // Filled by position: state getter and publisher, messages getter and publisher, the
        // conversation, then cancel. Each getter reads the same published value its publisher
        // announces, so the two cannot disagree.
        return {[this] { return state.get(); },
                state.publisher(),
                [this] { return messages.get(); },
                messages.publisher(),
                [] {
                    return Tarvik::Conversation(QStringLiteral("c1"),
                                                Tarvik::ConversationConfig::defaultConfig());
                },
                [this] { ++cancels; }};
    }
};

// Stands below the shared inhibitor and counts what gets through to the platform, which tells one
// request shared by two holders from two separate requests.
class CountingSleepBackend final : public Platform::Session::ScreenSleepBackend {
public:
    void inhibit(const QString &) override { ++inhibits; }
    void release() override { ++releases; }
    int inhibits = 0;
    int releases = 0;
};

// The id stays r1 unless given, so successive calls make longer versions of one message, as a
// streaming reply does. Passing another id makes a new message instead.
Message reply(const QString &text, bool complete = false, const QString &id = QStringLiteral("r1"),
              Message::Role role = Message::Role::assistant) {
    Message message(id, QStringLiteral("c1"), role, Message::Markdown{text}, Message::ModelType::qrm4);
    message.isComplete = complete;
    return message;
}

// Setting such a list replaces the whole conversation, so the given message is both the only one
// and the last one, which is the one the observers follow.
MessageList listOf(const Message &message) {
    return MessageList(QList<Message>{message});
}

// Lets queued deliveries and the typing step run.
void settleObservers() {
    // Several passes, because work done in one pass may queue more for the next. processEvents
    // does not wait for timers still to come, so anything that takes real time needs a QTRY check
    // instead.
    for (int i = 0; i < 4; ++i)
        QCoreApplication::processEvents();
}

// The conversation is taken by value so that it lives in the coroutine's frame; the counter is a
// pointer to the test's local, which must outlast the task.
QCoro::Task<Tarvik::Conversation> countRefresh(int *count, Tarvik::Conversation conversation) {
    ++*count;
    co_return conversation;
}

QCoro::Task<Tarvik::Conversation> failRefresh(Tarvik::Conversation conversation) {
    throw std::runtime_error("The service did not answer.");
    // Never reached, but the co_return is what makes this function a coroutine: the exception is
    // then kept in the task and thrown where it is awaited, rather than out of the call itself.
    co_return conversation;
}

// An ending other than ready, for checking that an observer lets go of what it holds on failure
// too.
ConversationState failed() {
    return ConversationState::erroredOut(
        Tarvik::ConversationCoordinatorError(Tarvik::ConversationCoordinatorError::Kind::unknown));
}

} // namespace

// Qt Test runs each private slot as a test, and a slot with the same name plus _data supplies its
// rows. Q_OBJECT in a source file is why the .moc file is included at the end.
class ConversationObserversTest : public QObject {
    Q_OBJECT

private slots:
    void backgroundTimeLastsFromTheFirstStreamingStateToTheEnd() {
        ScriptedConversation conversation;
        auto tasks = std::make_shared<FakeBackgroundTasks>();
        int refreshes = 0;
        Vantrel::BackgroundTaskConversationObserver observer(
            conversation.observed(), tasks, [&refreshes](auto c) { return countRefresh(&refreshes, c); });
        observer.start();
        // Starting twice must not double the reactions: the first reply below still begins one
        // task.
        observer.start();
        settleObservers();
        QCOMPARE(tasks->begunCount(), 0);
        // Awaiting and receiving are one stretch of streaming, so the pair begins a single task,
        // not one for each state.
        conversation.state.set(ConversationState::awaitingResponse());
        conversation.state.set(ConversationState::receivingResponse());
        settleObservers();
        QCOMPARE(tasks->begunCount(), 1);
        QCOMPARE(tasks->heldCount(), 1);
        conversation.state.set(ConversationState::ready());
        settleObservers();
        QCOMPARE(tasks->heldCount(), 0);
        // A failure ends it as well, and stop() ends one still held.
        conversation.state.set(ConversationState::awaitingResponse());
        // Set before the awaiting state has been delivered. That state still counts, as the total
        // of three at the end shows, so a state must not be dropped because a newer one follows at
        // once.
        conversation.state.set(failed());
        settleObservers();
        QCOMPARE(tasks->heldCount(), 0);
        conversation.state.set(ConversationState::awaitingResponse());
        settleObservers();
        QCOMPARE(tasks->heldCount(), 1);
        observer.stop();
        // Checked without settling: stop() gives the task back during the call and does not rely
        // on the event loop running afterwards.
        QCOMPARE(tasks->heldCount(), 0);
        // One for the completed reply, one for the failed one and one for the reply cut short by
        // stop().
        QCOMPARE(tasks->begunCount(), 3);
        // No task expired, so there was nothing to fetch again.
        QCOMPARE(refreshes, 0);
    }

    void expiryCancelsTheReplyAndTheNextReturnRefreshesOnce() {
        ScriptedConversation conversation;
        auto tasks = std::make_shared<FakeBackgroundTasks>();
        int refreshes = 0;
        Vantrel::BackgroundTaskConversationObserver observer(
            conversation.observed(), tasks, [&refreshes](auto c) { return countRefresh(&refreshes, c); });
        observer.start();
        // A return to the foreground with no expiry before it has nothing to make up for.
        tasks->enterForeground();
        QCOMPARE(refreshes, 0);
        conversation.state.set(ConversationState::receivingResponse());
        settleObservers();
        tasks->expireOldest();
        // The expired task is already given back here, before events run; the cancel is looked for
        // only after the settle.
        QCOMPARE(tasks->heldCount(), 0);
        settleObservers();
        QCOMPARE(conversation.cancels, 1);
        tasks->enterForeground();
        settleObservers();
        QCOMPARE(refreshes, 1);
        // The first return used up the expiry, so a second one must not refresh again.
        tasks->enterForeground();
        settleObservers();
        QCOMPARE(refreshes, 1);
    }

    // A refresh that fails is logged and leaves the observer as it was.
    void aFailedRefreshIsLogged() {
        ScriptedConversation conversation;
        auto tasks = std::make_shared<FakeBackgroundTasks>();
        auto logger = std::make_shared<TestSupport::RecordingLogger>();
        // failRefresh is passed as it is, since its signature already fits; the log is handed in
        // so that both lines can be compared exactly.
        Vantrel::BackgroundTaskConversationObserver observer(conversation.observed(), tasks, failRefresh,
                                                             Logging::Log(logger));
        observer.start();
        conversation.state.set(ConversationState::receivingResponse());
        settleObservers();
        tasks->expireOldest();
        settleObservers();
        tasks->enterForeground();
        settleObservers();
        QCOMPARE(logger->lines(),
                 (QStringList{"info: Background task will expire", "error: Unable to refresh conversation"}));
        // The exception's text travels in the call's error field, not in the logged line, so it is
        // checked apart from the lines above.
        const QString error = logger->calls().back().error;
        QVERIFY2(error.contains(QStringLiteral("The service did not answer.")), qPrintable(error));
    }

    // The screen stays awake while any conversation streams, whatever the others do or whether one is
    // stopped mid-reply.
    void theScreenIsKeptAwakeExactlyWhileARepliesStream() {
        auto backend = std::make_shared<CountingSleepBackend>();
        // Both observers must share this one inhibitor: it counts holders, and only a common count
        // lets one conversation finish without dropping the other's hold.
        auto inhibitor = std::make_shared<Platform::Session::ScreenSleepInhibitor>(backend);
        ScriptedConversation first;
        ScriptedConversation second;
        Vantrel::IdleStateConversationObserver a(first.observed(), inhibitor);
        Vantrel::IdleStateConversationObserver b(second.observed(), inhibitor);
        a.start();
        settleObservers();
        QVERIFY(!inhibitor->isInhibited());
        first.state.set(ConversationState::awaitingResponse());
        first.state.set(ConversationState::receivingResponse());
        settleObservers();
        // Two streaming states from one conversation make one holder, so a single release is
        // enough to undo it.
        QCOMPARE(inhibitor->holders(), 1);
        // A conversation opened now starts ready: that must not let the screen sleep.
        b.start();
        settleObservers();
        QVERIFY(inhibitor->isInhibited());
        second.state.set(ConversationState::awaitingResponse());
        settleObservers();
        QCOMPARE(inhibitor->holders(), 2);
        // The failure gives back the second conversation's hold only; the count falls from 2 to 1
        // and the screen stays awake.
        second.state.set(failed());
        settleObservers();
        QVERIFY(inhibitor->isInhibited());
        // Stopped while its reply streams: it lets go.
        a.stop();
        QVERIFY(!inhibitor->isInhibited());
        // The holders went 1, 2, 1, 0, yet the backend was asked once and released once: it hears
        // only of the first hold and the last release.
        QCOMPARE(backend->inhibits, 1);
        QCOMPARE(backend->releases, 1);
        // Nothing reaches a stopped observer.
        first.state.set(ConversationState::awaitingResponse());
        settleObservers();
        QVERIFY(!inhibitor->isInhibited());
    }

    void notificationHaptics_data() {
        QTest::addColumn<QList<ConversationState>>("states");
        QTest::addColumn<bool>("gateOpen");
        QTest::addColumn<QStringList>("played");
        const auto awaiting = ConversationState::awaitingResponse();
        const auto receiving = ConversationState::receivingResponse();
        const auto ready = ConversationState::ready();
        QTest::newRow("reply completes")
            << QList{awaiting, receiving, ready} << true << QStringList{"success"};
        // An ending plays only if a chunk had arrived. This row passes through receiving and plays
        // the error; the next one fails straight from awaiting and stays silent.
        QTest::newRow("fails after chunks")
            << QList{awaiting, receiving, failed()} << true << QStringList{"error"};
        QTest::newRow("fails before any chunk") << QList{awaiting, failed()} << true << QStringList{};
        QTest::newRow("gate closed") << QList{awaiting, receiving, ready} << false << QStringList{};
    }
    void notificationHaptics() {
        QFETCH(QList<ConversationState>, states);
        QFETCH(bool, gateOpen);
        QFETCH(QStringList, played);
        ScriptedConversation conversation;
        auto engine = std::make_shared<TestSupport::RecordingHapticEngine>();
        engine->gateOpen = gateOpen;
        // The typing switch answers false, so whatever plays here comes from the state changes
        // alone.
        Vantrel::HapticConversationObserver observer(conversation.observed(), engine, [] { return false; });
        // The engine is prepared on construction, before start(), so this call is already there
        // when the states begin.
        QCOMPARE(engine->calls, QStringList{"prepare notification"});
        observer.start();
        for (const auto &state : states) {
            // Settled after every state, so the observer sees each one in turn, as in a real
            // reply.
            conversation.state.set(state);
            settleObservers();
        }
        QCOMPARE(engine->played(), played);
        // Each notification played is followed by a new preparation: 1 + 1 = 2 when one plays, and
        // 1 + 0 = 1 when nothing does, as with the gate closed.
        QCOMPARE(engine->calls.count(QStringLiteral("prepare notification")), 1 + int(played.size()));
    }

    // The expected values fit an ease curve: with x the new characters divided by ten, at most 1,
    // the strength is 3x² - 2x³. The whole reply's length then scales it down. A change to either
    // part shows up in these rows.
    void typingIntensity_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        // Zero means the text after the change is itself the full reply; any other number asks for
        // a filler text of that length.
        QTest::addColumn<int>("fullLength");
        QTest::addColumn<double>("expected"); // -1: nothing plays
        // The added text is 13 characters long, past the ten at which x stops growing, so the
        // strength is 1.
        QTest::newRow("10 new characters, short reply") << "Hello"
                                                        << "Hello, how are you" << 0 << 1.0;
        QTest::newRow("5 new characters") << "Hello"
                                          << "Hello worl" << 0 << 0.5;
        // Nothing new gives no tap at all, which differs from a tap of strength zero.
        QTest::newRow("nothing new") << "Hello"
                                     << "Hello" << 0 << -1.0;
        QTest::newRow("only removed") << "Hello there"
                                      << "Hello" << 0 << -1.0;
        // Three characters are new between the kept a and b: x = 0.3, and 3 · 0.09 - 2 · 0.027 =
        // 0.216.
        QTest::newRow("inserted in the middle") << "ab"
                                                << "aXYZb" << 0 << 0.216;
        // Only the two plus signs are new, so x = 0.2 and the strength is 0.104. Trimming just the
        // common start and end would count +bcd+ as five and give 0.5.
        QTest::newRow("a rewritten middle counts what is new") << "a-bcd-e"
                                                               << "a+bcd+e" << 0 << 0.104;
        // Each thumb with its skin tone is one character made of four UTF-16 units. Two characters
        // give 0.104; counting the eight units would give 0.896.
        QTest::newRow("graphemes, not code units")
            << "x" << QStringLiteral("x\U0001F44D\U0001F3FD\U0001F44D\U0001F3FD") << 0 << 0.104;
        QTest::newRow("reply of 200 characters") << "a"
                                                 << "abcdefghijk" << 200 << 1.0;
        // Ten new characters would give 1.0 by themselves. 1100 lies halfway between 200, where
        // the strength is still full, and 2000, where it is gone, so half is left.
        QTest::newRow("reply of 1100 characters") << "a"
                                                  << "abcdefghijk" << 1100 << 0.5;
        // Here a tap is still returned, with strength 0.0: the expected value is not negative, so
        // the test requires a result.
        QTest::newRow("reply of 2000 characters") << "a"
                                                  << "abcdefghijk" << 2000 << 0.0;
        // Past 2000 the strength stays at zero and must not turn negative.
        QTest::newRow("reply of 5000 characters") << "a"
                                                  << "abcdefghijk" << 5000 << 0.0;
    }
    void typingIntensity() {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(int, fullLength);
        QFETCH(double, expected);
        // The filler shares nothing with the before and after texts, so it can affect the result
        // through its length only.
        const QString full = fullLength ? QString(fullLength, QLatin1Char('z')) : after;
        const auto tap = Vantrel::TypingHaptics::intensity(before, after, full);
        if (expected < 0) {
            QVERIFY(!tap);
        } else {
            // A failed QVERIFY leaves the function, so the value below is read only when there is
            // one.
            QVERIFY(tap);
            QVERIFY2(qAbs(*tap - expected) < 0.001, qPrintable(QString::number(*tap)));
        }
    }

    // Long texts are counted a window at a time; characters across a window's end count once.
    void charactersAreCountedAcrossWindows() {
        // An e with a combining accent is two UTF-16 units but one character, so this text has
        // 3000 units and 1500 characters.
        const QString accented = QStringLiteral("e\u0301").repeated(1500);
        QCOMPARE(Vantrel::TypingHaptics::graphemeCount(accented, 2000), 1500);
        // The second argument caps the count: 1500 characters are there, but the answer stops at
        // 700.
        QCOMPARE(Vantrel::TypingHaptics::graphemeCount(accented, 700), 700);
        // The leading a shifts the four-unit characters off every multiple of four, so a window
        // ending on one cuts through a character, even through a surrogate pair. The right total
        // is 1 + 700 = 701.
        const QString odd = QStringLiteral("a") + QStringLiteral("\U0001F44D\U0001F3FD").repeated(700);
        QCOMPARE(Vantrel::TypingHaptics::graphemeCount(odd, 2000), 701);
        QCOMPARE(Vantrel::TypingHaptics::graphemeCount(QString(), 2000), 0);
    }

    void typingTapsFollowTheLastMessage() {
        ScriptedConversation conversation;
        auto engine = std::make_shared<TestSupport::RecordingHapticEngine>();
        bool typingOn = true;
        Vantrel::HapticConversationObserver observer(conversation.observed(), engine,
                                                     [&] { return typingOn; });
        // Set before start(), so it becomes the text that later growth is measured against, not
        // growth itself.
        conversation.messages.set(listOf(reply(QStringLiteral("Hi"))));
        observer.start();
        settleObservers();
        // The first message seen plays nothing; then growth, no growth, and a new last message.
        conversation.messages.set(listOf(reply(QStringLiteral("Hi there, frie"))));
        // Twelve characters were added to Hi, past the ten that give full strength, hence 1.00.
        settleObservers();
        // Only the completed flag changes. The same text again must play nothing.
        conversation.messages.set(listOf(reply(QStringLiteral("Hi there, frie"), true)));
        settleObservers();
        // A new id makes this a new last message, which plays 0.50. The curve for growth would
        // give 0.352 for four characters, so this figure does not come from it.
        conversation.messages.set(listOf(reply(QStringLiteral("Next"), false, QStringLiteral("r2"))));
        settleObservers();
        QCOMPARE(engine->played(), (QStringList{"1.00", "0.50"}));
        // A closed gate skips the step, so the next growth is measured from the last message seen.
        engine->gateOpen = false;
        conversation.messages.set(listOf(reply(QStringLiteral("Next one"), false, QStringLiteral("r2"))));
        settleObservers();
        engine->gateOpen = true;
        // Measured from Next, the last text seen with the gate open, five characters are new and
        // give 0.50. Measured from the skipped Next one it would be a single character and barely
        // felt.
        conversation.messages.set(listOf(reply(QStringLiteral("Next one!"), false, QStringLiteral("r2"))));
        settleObservers();
        QCOMPARE(engine->played(), (QStringList{"1.00", "0.50", "0.50"}));
        // With the switch off at start, no taps at all; notifications still play.
        typingOn = false;
        // Calling start() again without a stop() is allowed and takes up the switch's new value.
        observer.start();
        // Fifteen more characters would play 1.00 if typing taps were still on.
        conversation.messages.set(
            listOf(reply(QStringLiteral("Next one! More text here"), false, QStringLiteral("r2"))));
        conversation.state.set(ConversationState::receivingResponse());
        settleObservers();
        conversation.state.set(ConversationState::ready());
        settleObservers();
        QCOMPARE(engine->played(), (QStringList{"1.00", "0.50", "0.50", "success"}));
    }

    void sentencesAreReadOnceTheLastAtCompletion() {
        ScriptedConversation conversation;
        auto reader = std::make_shared<FakeScreenReader>();
        reader->setRunning(true);
        Vantrel::AnnouncementConversationObserver observer(conversation.observed(), reader);
        observer.start();
        // Each call replaces the list with a longer version of the same message r1 and settles, so
        // every step is seen before the next.
        const auto stream = [&](const QString &text, bool complete = false) {
            conversation.messages.set(listOf(reply(text, complete)));
            settleObservers();
        };
        conversation.state.set(ConversationState::awaitingResponse());
        // The placeholder has the reply's id as well, so it must neither be read nor count as text
        // already read.
        stream(Message::typingIndicator());
        conversation.state.set(ConversationState::receivingResponse());
        // A sentence is ready once another has begun after it: First one. can be read, while Sec
        // may still grow.
        stream(QStringLiteral("First one. Sec"));
        // The second sentence is finished now but has to wait, because the first is still being
        // spoken. The blank lines after it must not become part of what is announced.
        stream(QStringLiteral("First one. Second one! \n\n  Thi"));
        stream(QStringLiteral("First one. Second one! \n\n  Third"));
        QCOMPARE(reader->announced(), (QStringList{"First one."}));
        // One at a time: the next once the one spoken has finished; other texts are ignored.
        reader->finish(QStringLiteral("Something else"));
        QCOMPARE(reader->announced().size(), 1);
        // The next sentence is announced during this call, with no settling between.
        reader->finish(QStringLiteral("First one."));
        QCOMPARE(reader->announced(), (QStringList{"First one.", "Second one!"}));
        // The state turns ready before the completed message arrives. The last sentence has no
        // successor to prove it finished, so the completion must release it, even in this order.
        conversation.state.set(ConversationState::ready());
        stream(QStringLiteral("First one. Second one! \n\n  Third one."), true);
        reader->finish(QStringLiteral("Second one!"));
        QCOMPARE(reader->announced(), (QStringList{"First one.", "Second one!", "Third one."}));
        // A finished reply is never read again.
        stream(QStringLiteral("First one. Second one! \n\n  Third one. Fourth."), true);
        QCOMPARE(reader->announced().size(), 3);
    }

    void userMessagesAndPlaceholdersAreNotRead() {
        ScriptedConversation conversation;
        auto reader = std::make_shared<FakeScreenReader>();
        reader->setRunning(true);
        Vantrel::AnnouncementConversationObserver observer(conversation.observed(), reader);
        observer.start();
        conversation.state.set(ConversationState::awaitingResponse());
        // Two full sentences while streaming: only the user role keeps the first from being read.
        conversation.messages.set(listOf(reply(QStringLiteral("I asked this. And that."), false,
                                               QStringLiteral("u1"), Message::Role::user)));
        settleObservers();
        conversation.messages.set(listOf(reply(Message::typingIndicator())));
        settleObservers();
        // Not streaming: nothing is read.
        conversation.state.set(ConversationState::ready());
        settleObservers();
        // Ready again, so the finished sentences of an older reply arrive with no streaming before
        // them, as when an existing conversation is shown.
        conversation.state.set(ConversationState::ready());
        conversation.messages.set(
            listOf(reply(QStringLiteral("Old reply. Done."), false, QStringLiteral("r0"))));
        settleObservers();
        QVERIFY(reader->announced().isEmpty());
    }

    void focusLeavingTheSendButtonStopsTheReading() {
        ScriptedConversation conversation;
        auto reader = std::make_shared<FakeScreenReader>();
        reader->setRunning(true);
        Vantrel::AnnouncementConversationObserver observer(conversation.observed(), reader);
        observer.start();
        conversation.state.set(ConversationState::receivingResponse());
        // One. is being spoken and Two. waits behind it, so there is something left to stop.
        conversation.messages.set(listOf(reply(QStringLiteral("One. Two. Thr"))));
        settleObservers();
        QCOMPARE(reader->announced(), (QStringList{"One."}));
        // Between other elements: nothing changes.
        reader->focus(QStringLiteral("somewhere"));
        reader->focus(QString::fromLatin1(Vantrel::sendButtonIdentifier));
        // Leaving the send button is what counts: focus had to be on it first, and moving to it
        // stopped nothing by itself.
        reader->focus(QStringLiteral("elsewhere"));
        // Without the stop, this would bring on Two.
        reader->finish(QStringLiteral("One."));
        // New text must not start the reading again either; the rest of this reply stays silent.
        conversation.messages.set(listOf(reply(QStringLiteral("One. Two. Three. Four"))));
        settleObservers();
        QCOMPARE(reader->announced(), (QStringList{"One."}));
    }

    void turningTheReaderOffAndOnReadsTheReplyAgain() {
        ScriptedConversation conversation;
        auto reader = std::make_shared<FakeScreenReader>();
        Vantrel::AnnouncementConversationObserver observer(conversation.observed(), reader);
        observer.start();
        conversation.state.set(ConversationState::receivingResponse());
        // This arrives while the reader is off. It is not announced, but it must stay available
        // for when the reader comes on.
        conversation.messages.set(listOf(reply(QStringLiteral("One. Two"))));
        settleObservers();
        QVERIFY(reader->announced().isEmpty());
        // Turning the reader on is enough to start reading: no new message is sent between this
        // and the check.
        reader->setRunning(true);
        settleObservers();
        QCOMPARE(reader->announced(), (QStringList{"One."}));
        // Switched off before One. was reported finished, so the reader's place in the reply is
        // dropped, not kept for later.
        reader->setRunning(false);
        conversation.messages.set(listOf(reply(QStringLiteral("One. Two. Three"))));
        settleObservers();
        reader->setRunning(true);
        settleObservers();
        QCOMPARE(reader->announced(), (QStringList{"One.", "One."}));
        // After the restart the sequence goes on as usual, one sentence for each one finished.
        reader->finish(QStringLiteral("One."));
        QCOMPARE(reader->announced(), (QStringList{"One.", "One.", "Two."}));
    }

    void sentencesAreSplitFromAnOffset() {
        const QString text = QStringLiteral("Dr. Ada came. She saw!   Then left");
        QStringList all;
        for (const auto sentence : Vantrel::sentencesFrom(text, 0))
            all << sentence.toString();
        // The pieces join up to the exact text, so the spaces between sentences belong to a piece
        // and nothing is lost. Where the text is cut, for instance after Dr., is left open.
        QCOMPARE(all.join(QString()), text);
        // Because the pieces are contiguous, the length of one is the offset of the next; starting
        // there must give the same remaining pieces.
        const auto firstLength = all.first().size();
        QStringList rest;
        for (const auto sentence : Vantrel::sentencesFrom(text, firstLength))
            rest << sentence.toString();
        QCOMPARE(rest, all.mid(1));
    }

    // The desktop's reader: focus by object name from Qt's accessibility updates, and an
    // announcement's end estimated from its length. (Offscreen, Qt has no accessibility to turn on:
    // the focus update goes straight to the handler Qt would call.)
    void desktopScreenReaderReportsFocusAndAnnouncements() {
        Platform::Session::QtScreenReader reader;
        QSignalSpy focus(&reader, &Platform::Session::ScreenReader::focusChanged);
        QSignalSpy finished(&reader, &Platform::Session::ScreenReader::announcementFinished);
        QVERIFY(!reader.isRunning());
        // Qt has no getter for the handler: installing another returns the current one, so it is
        // taken out and put straight back. The reader must already exist, since its handler is the
        // one wanted here.
        const auto handler = QAccessible::installUpdateHandler(nullptr);
        QAccessible::installUpdateHandler(handler);
        QVERIFY(handler);
        QObject button;
        button.setObjectName(QString::fromLatin1(Vantrel::sendButtonIdentifier));
        QAccessibleEvent focused(&button, QAccessible::Focus);
        handler(&focused);
        // The handler receives every kind of accessibility update. A name change on the same
        // object must not count as focus, so the spy stays at one.
        QAccessibleEvent named(&button, QAccessible::NameChanged);
        handler(&named);
        QCOMPARE(focus.size(), 1);
        QCOMPARE(focus.first().first().toString(), button.objectName());
        reader.announce(QStringLiteral("Hello there."));
        // The end must not be reported from inside announce(); it comes later, which is why the
        // next check waits.
        QVERIFY(finished.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, TestSupport::eventWaitMs);
        QCOMPARE(finished.first().first().toString(), QStringLiteral("Hello there."));
    }

    // Qt passes an event on to the platform's bridge only from an object with an accessible
    // interface: announcements come from a hidden alert message named by the text, below the
    // application in the accessible tree.
    void announcementsComeFromAnAlertTheBridgeCanRead() {
        Platform::Session::QtScreenReader reader;
        reader.announce(QStringLiteral("The first sentence."));
        // Announced while the first may still be running: the same hidden object takes the newer
        // text as its name.
        reader.announce(QStringLiteral("The second one."));
        QAccessibleEvent alert(reader.announcer(), QAccessible::Alert);
        // The lookup a platform bridge makes: without an accessible interface for the announcer it
        // gives null, and the alert would go nowhere.
        QAccessibleInterface *source = alert.accessibleInterface();
        QVERIFY(source);
        QCOMPARE(source->role(), QAccessible::AlertMessage);
        QCOMPARE(source->text(QAccessible::Name), QStringLiteral("The second one."));
        QVERIFY(source->state().offscreen);
        QCOMPARE(source->parent(), QAccessible::queryAccessibleInterface(qApp));
    }

    void everyConversationGetsFourObserversInOrder() {
        Vantrel::ConversationObserverServices services;
        services.refresh = [](Tarvik::Conversation c) -> QCoro::Task<Tarvik::Conversation> { co_return c; };
        services.hapticEngine = std::make_shared<TestSupport::RecordingHapticEngine>();
        services.typingHapticsEnabled = [] { return true; };
        services.backgroundTasks = std::make_shared<FakeBackgroundTasks>();
        services.screenSleep = std::make_shared<Platform::Session::ScreenSleepInhibitor>(
            std::make_shared<CountingSleepBackend>());
        services.screenReader = std::make_shared<FakeScreenReader>();
        ScriptedConversation conversation;
        const auto builders = Vantrel::conversationObserverBuilders(services);
        QCOMPARE(builders.size(), size_t(4));
        // Declared after the conversation, so the observers are destroyed while it is still there
        // for them to refer to.
        std::vector<std::unique_ptr<Tarvik::ConversationObserver>> observers;
        for (const auto &builder : builders)
            observers.push_back(builder(conversation.observed()));
        // dynamic_cast gives null for any other type, so these four checks fix each observer's
        // place in the order as well as its presence.
        QVERIFY(dynamic_cast<Vantrel::BackgroundTaskConversationObserver *>(observers[0].get()));
        QVERIFY(dynamic_cast<Vantrel::HapticConversationObserver *>(observers[1].get()));
        QVERIFY(dynamic_cast<Vantrel::AnnouncementConversationObserver *>(observers[2].get()));
        QVERIFY(dynamic_cast<Vantrel::IdleStateConversationObserver *>(observers[3].get()));
    }
};

VANTREL_GUI_TEST_CLASS(ConversationObserversTest)
#include "ConversationObserversTest.moc"
