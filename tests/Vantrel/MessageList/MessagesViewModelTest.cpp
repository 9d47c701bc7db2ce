// The messages view model over a fake coordinator: what it republishes and when it notifies, the send
// gate, the retry's hold, reroll and rebase with the replay of the last request, ratings, copying,
// the menu's actions and the analytics events.
#include "Vantrel/UI/MessageList/MessagesViewModel.h"
#include "MessageSamples.h"
#include "Platform/Async/Spawn.h"
#include "Support/Await.h"
#include "Support/FakeMessagesConversation.h"
#include "Support/RecordingLogger.h"
#include "Support/TestMain.h"
#include "Vantrel/UI/MessageRows/MessageDisplayContent.h"

#include <QSignalSpy>

using namespace Vantrel;
using std::chrono::milliseconds;
using Tarvik::ConversationState;
using Tarvik::Message;
using Tarvik::MessageList;
using TestSupport::MessageSample;
using Role = Message::Role;

namespace {

// A retry of an unfinished reply tracks both names, the retry first; a retry that replays a submit
// tracks just the first one.
const QString retryEvent = QStringLiteral("iOS: Thread: Retry Generation");
const QString regenerateEvent = QStringLiteral("iOS: Thread: Regenerate Result");
// The recording logger puts the level before the text, and the tests compare whole lines, so the
// prefix belongs to the expected value.
const QString refusedSubmit = QStringLiteral("warn: Refused submit while a reply streams");

// Thrown by the fake refresh and by the fake ratings alike, so a test tells the two failures apart
// by the logged line, not by the exception.
class RefreshFailed : public std::runtime_error {
public:
    RefreshFailed()
        : std::runtime_error("refresh failed") {}
};

// The services of one view model, each recording what it was asked.
struct MessagesFixture {
    std::shared_ptr<TestSupport::FakeMessagesConversation> conversation =
        TestSupport::FakeMessagesConversation::make();
    // Reaches the view model twice: through a getter read at the call and through a publisher
    // whose deliveries wait for the event loop. Setting it therefore moves the send gate at once,
    // while the signal needs a settle().
    Platform::Published<bool> providerStreaming{false};
    Platform::Published<std::optional<Tarvik::User>> user{std::nullopt};
    // Time stands still until advance() is called, so the 0.2 s waits can be checked to the
    // millisecond without real delays.
    std::shared_ptr<Platform::ManualClock> clock = std::make_shared<Platform::ManualClock>();
    std::shared_ptr<Platform::RecordingPasteboard> pasteboard =
        std::make_shared<Platform::RecordingPasteboard>();
    std::shared_ptr<TestSupport::RecordingLogger> logger = std::make_shared<TestSupport::RecordingLogger>();

    // What the services saw, in order: "cancelRefresh", "refresh", "thumbsUp <id>", ...
    std::shared_ptr<QStringList> calls = std::make_shared<QStringList>();
    // Filled together with eventProperties, one entry in both lists per tracked event, so the same
    // index in the two lists means the same event.
    QStringList events;
    QList<Analytics::AnalyticsProperties> eventProperties;
    // This flag and ratingFails are read when the service runs, so a test may set them after
    // make().
    bool refreshFails = false;
    bool ratingFails = false;
    bool shareFlag = false;
    int shareFlagReads = 0;
    int newThreadRequests = 0;
    // Run by the refresh before it returns: the refreshed conversation as the coordinator shows it.
    std::function<void()> onRefresh;

    // Declared last so that it is destroyed first: its dependencies hold closures over this
    // fixture and must not outlive the members above.
    std::unique_ptr<MessagesViewModel> viewModel;

    // Builds the view model from whatever the fakes hold now, so a test that wants starting values
    // sets them before the call. The closures capture the fixture's address, so it must stay in
    // place; the returned reference is good until viewModel is reset or replaced.
    MessagesViewModel &make() {
        // The cancelRefresh closure gets its own share of the list rather than reaching it through
        // the fixture, so the list lives as long as the closure does.
        const auto calls = this->calls;
        MessagesViewModel::Dependencies dependencies{
            .isStreaming = [this] { return providerStreaming.get(); },
            .isStreamingPublisher = providerStreaming.publisher(),
            .currentUser = [this] { return user.get(); },
            .currentUserPublisher = user.publisher(),
            .refresh = [this](Tarvik::Conversation c) { return refresh(std::move(c)); },
            .cancelRefresh =
                [calls](Tarvik::Conversation) { calls->append(QStringLiteral("cancelRefresh")); },
            .thumbsUp = [this](Tarvik::Conversation,
                               Message m) { return rate(QStringLiteral("thumbsUp"), m); },
            .thumbsDown = [this](Tarvik::Conversation,
                                 Message m) { return rate(QStringLiteral("thumbsDown"), m); },
            .requestNewThread = [this] { ++newThreadRequests; },
            .shareAsImageEnabled =
                [this] {
                    // Counts the reads so that a test can tell a value kept from construction from
                    // one fetched again by the getter.
                    ++shareFlagReads;
                    return shareFlag;
                },
            .clock = clock,
            .pasteboard = pasteboard,
            .track =
                [this](const Analytics::AnalyticsEvent &event,
                       const std::optional<Analytics::AnalyticsProperties> &properties) {
                    events << event.name();
                    // An event without properties is recorded as an empty set rather than skipped,
                    // which keeps the indexes in step with events.
                    eventProperties << properties.value_or(Analytics::AnalyticsProperties{});
                },
            .logger = logger,
        };
        viewModel = std::make_unique<MessagesViewModel>(std::move(dependencies), conversation->driver());
        return *viewModel;
    }

    // A coroutine that awaits nothing: it runs to its end inside the call, and its result or
    // exception waits in the task for whoever awaits it. That is why a test can find "refresh" in
    // calls right after spawning a retry.
    QCoro::Task<Tarvik::Conversation> refresh(Tarvik::Conversation conversation) {
        // Noted before anything can fail, so a refresh that throws still appears in calls.
        calls->append(QStringLiteral("refresh"));
        if (onRefresh)
            onRefresh();
        // Checked after onRefresh, so a test could have the conversation change and the refresh
        // fail in the same call.
        if (refreshFails)
            throw RefreshFailed();
        // Hands back the conversation it was given; new content reaches the view model through
        // onRefresh and the fake's publishers instead.
        co_return conversation;
    }
    // One string holds the kind and the id, as in "thumbsUp a1", so a single comparison checks
    // which service ran, for which message and in what order.
    QCoro::Task<void> rate(QString kind, Message message) {
        calls->append(kind + u' ' + message.id);
        if (ratingFails)
            throw RefreshFailed();
        // Makes the function a coroutine, so the throw above is kept in the returned task instead
        // of escaping to the caller at once.
        co_return;
    }

    // Changes the fake conversation, not the view model; after make() the view model learns of it
    // through a delivery, so a test settles or advances before it looks.
    void show(const QList<Message> &messages) { conversation->messages.set(MessageList(messages)); }
    // Reads the view model's list rather than the fake's. The difference between the two is what
    // shows that a retry is holding the list. Needs make() first.
    QStringList shownIds() const {
        QStringList ids;
        for (const Message &message : viewModel->messages())
            ids << message.id;
        return ids;
    }
    // Lets queued deliveries run.
    static void settle() {
        // Several turns, because a delivery may queue further work that has to run before the test
        // looks.
        for (int turn = 0; turn < 5; ++turn)
            QCoreApplication::processEvents();
    }
    // Moves the clock, then lets what it woke run. Tests with two waits in a row call this twice
    // with 200 ms rather than once with 400, since the second wait begins only when the first has
    // ended.
    void advance(milliseconds by) {
        clock->advance(by);
        settle();
    }
};

// Builds a new but equal state at each call, which lets a test set it twice and expect a single
// notification.
ConversationState failed() {
    return ConversationState::erroredOut(
        Tarvik::ConversationCoordinatorError(Tarvik::ConversationCoordinatorError::Kind::unknown));
}

// The flag picks the path a retry takes: an unfinished reply is rerolled directly, while a
// complete one leads to a refresh and a replay of the last request. Separate calls with the same
// flag give equal lists.
QList<Message> exchange(bool replyComplete = true) {
    return {MessageSample{.id = "u1", .role = Role::user, .text = "Hi"},
            MessageSample{.id = "a1", .text = "Hello", .isComplete = replyComplete}};
}

} // namespace

// Each test builds its own fixture, so nothing carries over. Qt Test runs the private slots, and a
// slot ending in _data supplies the rows for the one of the same name. Retries that wait on the
// manual clock are spawned and then advanced; awaiting them would block the very code that moves
// the clock.
class MessagesViewModelTest : public QObject {
    Q_OBJECT

private slots:
    // The present values at once, every change later, and a signal only for a real change.
    void republishesTheCoordinatorAndItsNeighbours() {
        MessagesFixture f;
        // Everything up to make() is set beforehand, and the first checks come before any
        // settle(), so they pass only if the constructor reads the present values itself.
        f.show(exchange());
        f.conversation->suggestions.set({QStringLiteral("Tell me more")});
        f.providerStreaming.set(true);
        Tarvik::User ada;
        ada.givenName = QStringLiteral("Ada");
        f.user.set(ada);
        MessagesViewModel &model = f.make();
        QCOMPARE(f.shownIds(), (QStringList{"u1", "a1"}));
        QCOMPARE(model.isStreaming(), true);
        QCOMPARE(model.suggestions(), QStringList{QStringLiteral("Tell me more")});
        QCOMPARE(model.currentUser()->givenName, QStringLiteral("Ada"));
        QCOMPARE(model.listModel()->rowCount(), 2);

        // The spies are attached before the first deliveries run, so a needless signal for a
        // repeated value would be counted.
        QSignalSpy messages(&model, &MessagesViewModel::messagesChanged);
        QSignalSpy state(&model, &MessagesViewModel::conversationStateChanged);
        QSignalSpy streaming(&model, &MessagesViewModel::isStreamingChanged);
        QSignalSpy suggestions(&model, &MessagesViewModel::suggestionsChanged);
        QSignalSpy user(&model, &MessagesViewModel::currentUserChanged);
        MessagesFixture::settle(); // the publishers' first deliveries repeat what was read
        // Counts cannot be negative, so a sum of zero means that none of the five signals fired.
        QCOMPARE(messages.count() + state.count() + streaming.count() + suggestions.count() + user.count(),
                 0);

        f.conversation->state.set(failed());
        f.conversation->state.set(failed());
        f.show(exchange()); // equal messages
        f.providerStreaming.set(false);
        f.conversation->suggestions.set({});
        MessagesFixture::settle();
        QCOMPARE(state.count(), 1);
        QCOMPARE(model.conversationStateName(), QStringLiteral("erroredOut"));
        // Two messages and the error row that the failed state adds; once the messages are cleared
        // below, the error row alone remains, giving 1.
        QCOMPARE(model.listModel()->rowCount(), 3);
        QCOMPARE(messages.count(), 0);
        QCOMPARE(streaming.count(), 1);
        QCOMPARE(suggestions.count(), 1);
        f.show({});
        MessagesFixture::settle();
        QCOMPARE(messages.count(), 1);
        QCOMPARE(model.listModel()->rowCount(), 1);
    }

    void sharingIsReadOnce() {
        MessagesFixture f;
        f.shareFlag = true;
        MessagesViewModel &model = f.make();
        // Flipped after construction: the model still answers true, and the count of 1, taken
        // after the getter ran, shows that the getter does not read the flag again.
        f.shareFlag = false;
        QCOMPARE(model.isShareEnabled(), true);
        QCOMPARE(f.shareFlagReads, 1);
    }

    // Submit records the prompt, empties the suggestions and stops a refresh before it sends.
    void submitSends() {
        MessagesFixture f;
        f.conversation->suggestions.set({QStringLiteral("More")});
        MessagesViewModel &model = f.make();
        QVERIFY(model.submit(QStringLiteral("Hi")));
        QCOMPARE(f.conversation->submitted, QStringList{QStringLiteral("Hi")});
        QCOMPARE(*f.calls, QStringList{QStringLiteral("cancelRefresh")});
        // Checked without a settle(), so the suggestions are emptied within submit itself and not
        // by a later delivery.
        QCOMPARE(model.suggestions(), QStringList());
        QCOMPARE(f.events, QStringList());
    }

    // While any reply streams (the provider's flag, read at the call), nothing is sent and each
    // refusal is logged; a second tap in the same turn meets this conversation's own state.
    void everySendPathIsGatedWhileAReplyStreams() {
        MessagesFixture f;
        f.show(exchange(false));
        MessagesViewModel &model = f.make();
        f.providerStreaming.set(true); // not yet delivered: the gate reads the flag itself
        QVERIFY(!model.submit(QStringLiteral("Hi")));
        QVERIFY(!model.continueMessage(QStringLiteral("a1")));
        QVERIFY(!model.reroll(QStringLiteral("a1")));
        // Can be awaited directly because a refused retry returns without waiting on the clock.
        TestSupport::awaitTask(model.regenerate());
        QCOMPARE(f.conversation->submitted, QStringList());
        QCOMPARE(f.conversation->rerolled.size() + f.conversation->continued.size(), 0);
        // A refused retry or reroll is not tracked either: the gate comes before the analytics.
        QCOMPARE(f.events, QStringList());
        // The reroll is logged as "regenerate response" and the retry as "regenerate", in the
        // order of the four calls above.
        QCOMPARE(f.logger->lines(),
                 (QStringList{refusedSubmit, "warn: Refused continue while a reply streams",
                              "warn: Refused regenerate response while a reply streams",
                              "warn: Refused regenerate while a reply streams"}));

        // The provider's flag stays false in this fixture, so the second refusal can come only
        // from the state that the first submit left on the conversation.
        MessagesFixture g;
        MessagesViewModel &other = g.make();
        QVERIFY(other.submit(QStringLiteral("Tell me")));
        QVERIFY(!other.submit(QStringLiteral("Tell me"))); // a double tap on a suggestion
        QCOMPARE(g.conversation->submitted, QStringList{QStringLiteral("Tell me")});
    }

    void regenerateWithoutMessagesDoesNothing() {
        MessagesFixture f;
        MessagesViewModel &model = f.make();
        TestSupport::awaitTask(model.regenerate());
        QCOMPARE(f.events, QStringList());
        // With no sleeper pending, the retry ended without starting a hold on the list.
        QCOMPARE(f.clock->pendingSleepers(), 0);
    }

    // An unfinished reply is rerolled at once; the list stays as it was until 0.2 s later.
    void regenerateRerollsAnUnfinishedReplyAndHoldsTheList() {
        MessagesFixture f;
        f.show(exchange(false));
        MessagesViewModel &model = f.make();
        QSignalSpy messages(&model, &MessagesViewModel::messagesChanged);
        Platform::spawn(model.regenerate());
        // No time has passed and no event loop has run, so the reroll belongs to the first,
        // synchronous part of the retry.
        QCOMPARE(f.conversation->rerolled.size(), 1);
        QCOMPARE(f.conversation->rerolled[0].id, QStringLiteral("a1"));
        QCOMPARE(f.events, (QStringList{retryEvent, regenerateEvent}));

        // Plays the conversation's answer to the reroll, a new reply that is still typing, while
        // the view model holds the old list.
        f.show({exchange().first(),
                MessageSample{.id = "a2", .text = Message::typingIndicator(), .isComplete = false}});
        // 199 ms and then 1 ms pin the release to exactly 200: the old ids at 199, the new ones
        // and a single signal at 200.
        f.advance(milliseconds(199));
        QCOMPARE(f.shownIds(), (QStringList{"u1", "a1"}));
        QCOMPARE(messages.count(), 0);
        f.advance(milliseconds(1));
        QCOMPARE(f.shownIds(), (QStringList{"u1", "a2"}));
        QCOMPARE(messages.count(), 1);
    }

    // A complete reply: the conversation is refreshed, the last submit replayed 0.2 s later, and the
    // hold released after another 0.2 s.
    void regenerateRebasesAndReplaysTheLastSubmit() {
        MessagesFixture f;
        MessagesViewModel &model = f.make();
        model.submit(QStringLiteral("Hi"));
        // A submit leaves the conversation busy, and the gate would refuse the retry; a failed or
        // ready state opens it again. Other tests set ready() for the same reason.
        f.conversation->state.set(failed());
        f.show(exchange());
        MessagesFixture::settle();
        // Drops the "cancelRefresh" left by the submit, so that the next check sees the retry's
        // calls alone.
        f.calls->clear();

        Platform::spawn(model.regenerate());
        QCOMPARE(*f.calls, QStringList{QStringLiteral("refresh")});
        f.show({});
        f.advance(milliseconds(200));
        // At 200 ms the prompt has gone out a second time, yet the list still shows the old
        // exchange although the fake is already empty; the second 200 ms release it.
        QCOMPARE(f.conversation->submitted, (QStringList{"Hi", "Hi"}));
        QCOMPARE(f.shownIds(), (QStringList{"u1", "a1"}));
        f.advance(milliseconds(200));
        QCOMPARE(f.shownIds(), QStringList());
        QCOMPARE(f.events, QStringList{retryEvent});
    }

    void regenerateRebasesAndReplaysTheLastReroll() {
        MessagesFixture f;
        f.show(exchange());
        MessagesViewModel &model = f.make();
        // Records the reroll as the last request and tracks one regenerate event. The retry then
        // tracks its own, and the replayed reroll another, which gives the three events expected
        // below.
        model.reroll(QStringLiteral("a1"));
        f.conversation->state.set(ConversationState::ready());
        Platform::spawn(model.regenerate());
        f.advance(milliseconds(200));
        f.advance(milliseconds(200));
        QCOMPARE(f.conversation->rerolled.size(), 2);
        QCOMPARE(f.conversation->rerolled[1].id, QStringLiteral("a1"));
        QCOMPARE(f.events, (QStringList{regenerateEvent, retryEvent, regenerateEvent}));
    }

    void aFailedRefreshReplaysNothing() {
        MessagesFixture f;
        MessagesViewModel &model = f.make();
        model.submit(QStringLiteral("Hi"));
        f.conversation->state.set(ConversationState::ready());
        f.show(exchange());
        f.refreshFails = true;
        Platform::spawn(model.regenerate());
        f.advance(milliseconds(200));
        f.advance(milliseconds(200));
        // The single entry is the original submit; the failed refresh kept the replay from
        // running.
        QCOMPARE(f.conversation->submitted, QStringList{"Hi"});
        QCOMPARE(f.logger->lines(), QStringList{"error: Rebase last action failed"});
        // The hold must end after a failure too: no wait is left over, and both messages are
        // shown, with no error row because the state is ready.
        QCOMPARE(f.clock->pendingSleepers(), 0);
        QCOMPARE(model.listModel()->rowCount(), 2);
    }

    void withNothingRecordedRegenerateOnlyHoldsAndReleases() {
        MessagesFixture f;
        f.show(exchange());
        MessagesViewModel &model = f.make();
        Platform::spawn(model.regenerate());
        f.show({});
        // The reply is complete but no request was recorded, so there is nothing to replay and no
        // refresh is made. One wait of 200 ms then releases the list, not two.
        QCOMPARE(*f.calls, QStringList());
        f.advance(milliseconds(200));
        QCOMPARE(f.shownIds(), QStringList());
    }

    // Retry after a failed Continue goes on with that reply, as the refresh left it, instead of
    // sending the earlier prompt again; nothing when the refresh dropped the reply.
    void retryAfterAFailedContinueContinuesTheRefreshedReply_data() {
        QTest::addColumn<bool>("replyKept");
        QTest::newRow("kept") << true;
        QTest::newRow("gone") << false;
    }
    void retryAfterAFailedContinueContinuesTheRefreshedReply() {
        QFETCH(bool, replyKept);
        MessagesFixture f;
        MessagesViewModel &model = f.make();
        // Gives the retry an earlier prompt that it could wrongly send again; the check on
        // submitted below expects it just once.
        model.submit(QStringLiteral("Write a poem"));
        f.conversation->state.set(ConversationState::ready());
        f.show({MessageSample{.id = "u1", .role = Role::user},
                MessageSample{.id = "a1", .text = "Roses", .canBeContinued = true}});
        MessagesFixture::settle();
        QVERIFY(model.continueMessage(QStringLiteral("a1")));
        f.conversation->state.set(failed());
        // Runs inside the refresh, before the replay, so the retry has to look the reply up again
        // by then. The captures by reference hold because the retry is driven to its end within
        // this function.
        f.onRefresh = [&] {
            if (replyKept)
                f.show({MessageSample{.id = "u1", .role = Role::user},
                        MessageSample{.id = "a1", .text = "Roses are red", .canBeContinued = true}});
            else
                f.show({MessageSample{.id = "u1", .role = Role::user}});
        };

        Platform::spawn(model.regenerate());
        f.advance(milliseconds(200));
        f.advance(milliseconds(200));
        QCOMPARE(f.conversation->submitted, QStringList{"Write a poem"});
        // The first Continue counts as one; the replay makes it two when the reply was kept. The
        // text checked next is the refreshed one, not the "Roses" of the first Continue.
        QCOMPARE(f.conversation->continued.size(), replyKept ? 2 : 1);
        if (replyKept)
            QCOMPARE(f.conversation->continued[1].text(), QStringLiteral("Roses are red"));
    }

    // Retry is busy from the first tap until its regenerate ends; a second tap starts nothing.
    void retryRunsOnceAtATime() {
        MessagesFixture f;
        f.show(exchange());
        MessagesViewModel &model = f.make();
        model.submit(QStringLiteral("Hi"));
        f.conversation->state.set(failed());
        MessagesFixture::settle();
        model.retry();
        // No time has passed since the first tap, so its retry is still waiting on the clock.
        model.retry();
        QCOMPARE(model.isRetrying(), true);
        // Rows 0 and 1 are the two messages, so the error row comes third.
        const QModelIndex errorRow = model.listModel()->index(2);
        QCOMPARE(errorRow.data(MessageListModel::errorBusyRole).toBool(), true);
        QCOMPARE(errorRow.data(MessageListModel::errorEnabledRole).toBool(), false);
        f.advance(milliseconds(200));
        f.advance(milliseconds(200));
        QCOMPARE(model.isRetrying(), false);
        // One event for two taps: the second was dropped before it was tracked, not merely kept
        // from sending.
        QCOMPARE(f.events, QStringList{retryEvent});
        QCOMPARE(f.conversation->submitted, (QStringList{"Hi", "Hi"}));
    }

    // The view model may go while a retry runs: the refresh ends, nothing touches the view model.
    void theViewModelMayGoDuringARetry() {
        MessagesFixture f;
        f.show(exchange());
        MessagesViewModel &model = f.make();
        model.submit(QStringLiteral("Hi"));
        f.conversation->state.set(ConversationState::ready());
        model.retry();
        // Leaves the reference model dangling, so the rest of the test reads the fixture alone.
        // advance() still works because it needs just the clock and the event loop.
        f.viewModel.reset();
        f.advance(milliseconds(200));
        f.advance(milliseconds(200));
        // The first entry comes from the submit and the second from the retry; the prompt is then
        // not sent again, as nothing is left to replay it.
        QCOMPARE(*f.calls, (QStringList{"cancelRefresh", "refresh"}));
        QCOMPARE(f.conversation->submitted, QStringList{"Hi"});
    }

    // A rating goes to the last message of the rated message's turn; an unknown turn sends nothing
    // (the event is tracked all the same); a failure is logged.
    void ratingsGoToTheLastMessageOfTheTurn() {
        MessagesFixture f;
        f.show({MessageSample{.id = "u1", .role = Role::user},
                MessageSample{.id = "t1", .role = Role::browseQuery, .groupId = "g"},
                MessageSample{.id = "a1", .groupId = "g"}});
        MessagesViewModel &model = f.make();
        // Rates "t1", but the last message of group "g" is "a1", so that is the id the service
        // receives.
        model.thumbsUp(MessageSample{.id = "t1", .groupId = "g"});
        model.thumbsDown(MessageSample{.id = "gone", .groupId = "elsewhere"});
        f.ratingFails = true;
        model.thumbsDown(MessageSample{.id = "a1", .groupId = "g"});
        MessagesFixture::settle();
        // The call for "gone" is missing, while the failing one is present because the fake notes
        // it before it throws.
        QCOMPARE(*f.calls, (QStringList{"thumbsUp a1", "thumbsDown a1"}));
        QCOMPARE(f.events, QStringList(3, QStringLiteral("iOS: Thread: Rated Result")));
        QCOMPARE(f.eventProperties[0], (Analytics::AnalyticsProperties{{"rating", "thumbsUp"}}));
        QCOMPARE(f.eventProperties[1], (Analytics::AnalyticsProperties{{"rating", "thumbsDown"}}));
        // The single line comes from the rating that threw; the unknown turn is passed over
        // without a log entry.
        QCOMPARE(f.logger->lines(), QStringList{"error: Failed to thumbs down"});
    }

    void copyPutsCodeOrTheWholeText_data() {
        QTest::addColumn<MessageSample>("message");
        QTest::addColumn<QString>("code"); // null: the whole message
        QTest::addColumn<QString>("copied");
        const MessageSample reply{.id = "a1", .text = "Run `ls`:\n\n```sh\nls\n```"};
        QTest::newRow("code block") << reply << QStringLiteral("ls") << QStringLiteral("ls");
        // The copy is the Markdown source, fences and backticks included, not the text as
        // rendered.
        QTest::newRow("whole message") << reply << QString() << reply.text;
        QTest::newRow("unfinished") << MessageSample{.id = "a1", .text = "Hel", .isComplete = false}
                                    << QString() << QStringLiteral("Hel");
        QTest::newRow("blocked") << MessageSample{.id = "a1", .text = "secret", .isBlocked = true}
                                 << QString() << MessageDisplay::blockedNotice();
        // A run without a break opportunity, which its view lays out with breaks of its own.
        const QString run = QStringLiteral("Zm9vYmFy").repeated(400);
        // 8 characters repeated 400 times make 3200 without a space; the copy must equal the
        // source, with none of the view's breaks in it.
        QTest::newRow("unbroken run") << MessageSample{.id = "a1", .text = run} << QString() << run;
    }
    void copyPutsCodeOrTheWholeText() {
        QFETCH(MessageSample, message);
        QFETCH(QString, code);
        QFETCH(QString, copied);
        MessagesFixture f;
        f.show({message.make()});
        MessagesViewModel &model = f.make();
        // A null code is passed as an invalid QVariant. QVariant(code) would still be valid while
        // holding a null string, and so would not say that no code was given.
        model.perform(int(MessageAction::copy), message.id, code.isNull() ? QVariant() : QVariant(code));
        QCOMPARE(f.pasteboard->writes, QStringList{copied});
        QCOMPARE(f.events, QStringList{QStringLiteral("iOS: Thread: Copy Node to Clipboard")});
    }

    // The menu's entries follow the gate; its other actions reach the coordinator or the host.
    void theMenuOffersAndPerforms() {
        MessagesFixture f;
        f.show(exchange());
        MessagesViewModel &model = f.make();
        QSignalSpy selectText(&model, &MessagesViewModel::selectTextRequested);
        QSignalSpy share(&model, &MessagesViewModel::shareRequested);
        // Asks for the entries anew at each call, so the same helper shows the menu before and
        // after the gate closes.
        const auto titles = [&] {
            QStringList out;
            for (const QVariant &entry : model.menuEntries(QStringLiteral("a1")))
                out << entry.toMap().value(QStringLiteral("title")).toString();
            return out;
        };
        QCOMPARE(titles(), (QStringList{"Copy", "Select Text", "Regenerate Response", "Good Response",
                                        "Bad Response"}));
        f.providerStreaming.set(true);
        // No settle() after setting the flag: the menu, like the send gate, reads the provider's
        // value at the call.
        QVERIFY(!titles().contains(QStringLiteral("Regenerate Response")));
        QCOMPARE(model.menuEntries(QStringLiteral("unknown")), QVariantList());
        QCOMPARE(
            model.menuEntries(QStringLiteral("a1")).first().toMap(),
            (QVariantMap{{"action", int(MessageAction::copy)}, {"title", "Copy"}, {"symbol", "doc.on.doc"}}));

        model.perform(int(MessageAction::selectText), QStringLiteral("a1"), QStringLiteral("ls"));
        model.perform(int(MessageAction::share), QStringLiteral("a1"));
        model.perform(int(MessageAction::stop), QStringLiteral("a1"));
        // Neither this action nor the number 42 below may add to the counts checked next; an
        // unknown number is ignored rather than taken for another action.
        model.perform(int(MessageAction::bookmark), QStringLiteral("a1"));
        model.perform(42, QStringLiteral("a1"));
        QCOMPARE(selectText.count(), 1);
        // The signal carries the message id and the code passed to perform, so the host can open
        // the selection on that block.
        QCOMPARE(selectText[0], (QVariantList{"a1", "ls"}));
        QCOMPARE(share.count(), 1);
        QCOMPARE(f.conversation->cancels, 1);
    }

    void aNewThreadTitlesTheOneLeft() {
        MessagesFixture f;
        MessagesViewModel &model = f.make();
        model.requestNewThread();
        QCOMPARE(f.newThreadRequests, 1);
        // The title is asked of the conversation being left, while the new thread itself is
        // requested from the app's service; both happen in the one call.
        QCOMPARE(f.conversation->titleRequests, 1);
    }
};

// The moc include that follows is needed because the Q_OBJECT class is defined in this .cpp and
// not in a header.
VANTREL_GUI_TEST_CLASS(MessagesViewModelTest)
#include "MessagesViewModelTest.moc"
