// The conversation context (rebinding on identity only, the flag of a new coordinator at once), the
// history view model's coordinator lookup and deletion, and the conversation area's reloads, caches
// and share requests.
#include "MainFixture.h"
#include "Support/Await.h"
#include "Vantrel/UI/History/HistoryViewModel.h"
#include "Vantrel/UI/Main/ConversationViewModel.h"

#include <QSignalSpy>

using namespace MainTest;
using TarvikTest::drainEvents;
using TarvikTest::Recorder;
using TestSupport::awaitTask;

namespace {

// The index of the held request whose path ends with pathEnd.
qsizetype heldTo(const TestSupport::FakeRequestMaker &transport, const QString &pathEnd) {
    // Gives the first match, or -1 when no such request is held. The tests use both results: they
    // poll until the index is no longer negative, then look it up afresh at the moment they answer
    // the request.
    for (qsizetype i = 0; i < transport.held.size(); ++i) {
        // Matches the end of the path, so the host and any prefix do not matter.
        // "/conversation/R-A" would not find a request to a longer path such as
        // "/conversation/R-A/title".
        if (transport.held.at(i)->request.url.path().endsWith(pathEnd))
            return i;
    }
    return -1;
}

} // namespace

// QtTest runs the private slots one by one. Each test builds its own MainFixture, so no
// conversation, log line or recorded request passes from one to the next.
class MainModelsTest : public QObject {
    Q_OBJECT

private slots:
    void aNewContextHoldsAnEmptyConversation() {
        MainFixture f;
        QVERIFY(f.context->isNewThread());
        const auto coordinator = f.context->currentCoordinator();
        QVERIFY(coordinator->messages().isEmpty());
        QVERIFY(!coordinator->conversation().remoteId);
        // The context's conversation is registered with the provider: asking by its id gives the
        // very same coordinator, not a second one for the same conversation.
        QCOMPARE(f.provider->coordinator(coordinator->conversation().id), coordinator);
    }

    void theContextRebindsOnlyToAnotherCoordinator() {
        MainFixture f;
        const auto first = f.context->currentCoordinator();
        Recorder<bool> flags(f.context->isNewThreadPublisher());
        Recorder<Vantrel::ConversationContext::CoordinatorPtr> coordinators(
            f.context->currentCoordinatorPublisher());
        // Lets what is pending at the subscription arrive before the same coordinator is set
        // again, so that the two deliveries are counted apart.
        drainEvents();
        // The same coordinator again is published again and stays followed.
        f.context->setCurrentCoordinator(first);
        drainEvents();
        // One value from the subscription and one from setting the same coordinator again:
        // publishing is not filtered by identity, rebinding is.
        QCOMPARE(coordinators.values->size(), 2);
        TarvikTest::reply(
            f, *first, QStringLiteral("Hello"),
            {TarvikTest::line("R-1", "A-1", QStringLiteral("assistant"), QStringLiteral("Hi"))});
        // Had setting the same coordinator dropped the context's subscription to it, this reply
        // would not have reached the flag and it would still be true.
        QVERIFY(!f.context->isNewThread());

        // Another coordinator: the previous one no longer reaches the flag.
        const auto second = f.provider->coordinator(TarvikTest::newConversation(QStringLiteral("C-2")));
        f.context->setCurrentCoordinator(second);
        drainEvents();
        QVERIFY(f.context->isNewThread());
        // Counted after the drain, so that what the switch itself published is already in. The
        // count also catches a repeated value, which the check of the flag alone would miss: a
        // stray reply could publish true again.
        const qsizetype seen = flags.values->size();
        TarvikTest::reply(
            f, *first, QStringLiteral("More"),
            {TarvikTest::line("R-1", "A-2", QStringLiteral("assistant"), QStringLiteral("Yes"))});
        QCOMPARE(flags.values->size(), seen);
        QVERIFY(f.context->isNewThread());
    }

    // A reader of the new coordinator never sees the flag of the previous conversation.
    void anotherCoordinatorBringsItsFlagAtOnce() {
        MainFixture f;
        const auto stored = f.storedConversation(QStringLiteral("C-2"), QStringLiteral("R-2"));
        // Settles the fixture first, so that the change checked below can come from nothing but
        // the switch to the stored conversation.
        drainEvents();
        QVERIFY(f.context->isNewThread());
        f.context->setCurrentCoordinator(f.provider->coordinator(stored));
        // There is deliberately no drainEvents between the switch and this check. A flag that
        // followed through a queued delivery would still hold the true of the empty conversation
        // here.
        QVERIFY(!f.context->isNewThread());
    }

    void theFirstMessageEndsTheNewThread() {
        MainFixture f;
        const auto coordinator = f.context->currentCoordinator();
        Recorder<bool> flags(f.context->isNewThreadPublisher());
        // The reply grows in 3 steps, which is where the lower bound of 3 at the end comes from.
        // It is a bound and not an exact count, since other changes of the message list may
        // publish the flag too.
        TarvikTest::reply(f, *coordinator, QStringLiteral("Hello"),
                          TarvikTest::growingReply(QStringLiteral("R-1"), QStringLiteral("A-1"), 3));
        QVERIFY(!f.context->isNewThread());
        QCOMPARE(flags.values->first(), true);
        // Every list of the stream republishes false.
        QVERIFY(flags.values->count(false) >= 3);
    }

    void historyFindsOnlyListedConversations() {
        MainFixture f;
        const auto stored = f.storedConversation(QStringLiteral("C-1"), QStringLiteral("R-1"));
        Vantrel::HistoryViewModel history(Vantrel::HistoryViewModel::Dependencies::resolve(f.services));
        // The history takes its list from the repository through the event loop; the lookups below
        // depend on that list having arrived.
        drainEvents();
        QCOMPARE(history.coordinator(QStringLiteral("C-1")), f.provider->coordinator(QStringLiteral("C-1")));
        QCOMPARE(history.coordinator(QStringLiteral("nope")), nullptr);
        // Counted before the deletion, so the comparison shows that an id missing from the list is
        // refused on the device, without asking the backend.
        const qsizetype requests = f.transport->requests.size();
        QCOMPARE(awaitTask(history.deleteConversation(QStringLiteral("nope"))), false);
        QCOMPARE(f.transport->requests.size(), requests);
    }

    // A reply still streaming when its conversation is deleted stops first, so it cannot store the
    // conversation again once the repository has forgotten it.
    void deletionStopsTheConversationBeforeTheRepositoryForgetsIt() {
        MainFixture f;
        const auto stored = f.storedConversation(QStringLiteral("C-1"), QStringLiteral("R-1"));
        Vantrel::HistoryViewModel history(Vantrel::HistoryViewModel::Dependencies::resolve(f.services));
        drainEvents();
        const auto coordinator = f.provider->coordinator(QStringLiteral("C-1"));
        // The script stops at position 1 of a reply of 3 steps and waits there for its gate, so
        // the deletion below meets a reply that is certain to be unfinished.
        auto script = TarvikTest::StreamScript::heldAt(
            1, TarvikTest::growingReply(QStringLiteral("R-1"), QStringLiteral("A-2"), 3));
        // Taken before the script is moved into the list of scripts; afterwards the local script
        // is moved-from and its gate can no longer be relied on.
        const auto gate = script.holdGate;
        f.streams->scripts.push_back(std::move(script));
        // The task of submit ends while the reply is still held at the gate, so waiting for it
        // here does not block.
        awaitTask(coordinator->submit(QStringLiteral("Again")));
        f.transport->route(QStringLiteral("/conversation/R-1"), QByteArray("{\"success\": true}"));
        QCOMPARE(awaitTask(history.deleteConversation(QStringLiteral("C-1"))), true);
        // Releases the rest of the reply after the deletion. If the coordinator still followed the
        // stream, the remaining steps would now store the conversation again, and the repository,
        // the history list or the cache would not be empty.
        gate->wake();
        drainEvents();
        QVERIFY(f.repository->conversations().get().isEmpty());
        QVERIFY(history.conversations().isEmpty());
        QVERIFY(f.cache->stored.isEmpty());
    }

    void aFailedDeletionIsLoggedAndKeepsTheList() {
        MainFixture f;
        f.storedConversation(QStringLiteral("C-1"), QStringLiteral("R-1"));
        Vantrel::HistoryViewModel history(Vantrel::HistoryViewModel::Dependencies::resolve(f.services));
        drainEvents();
        // Drops whatever the set-up logged, so that the error found below belongs to the deletion.
        f.logger->clear();
        // The refusal is in the body, not in an error status: the deletion must read "success" and
        // not take an answered request for a done one.
        f.transport->route(QStringLiteral("/conversation/R-1"), QByteArray("{\"success\": false}"));
        QCOMPARE(awaitTask(history.deleteConversation(QStringLiteral("C-1"))), false);
        drainEvents();
        QVERIFY(f.logger->lines().contains(QStringLiteral("error: Unable to delete conversation")));
        QCOMPARE(history.conversations().size(), 1);
    }

    void aLocalConversationReloadsWithoutARequest() {
        MainFixture f;
        Vantrel::ConversationViewModel area(f.areaDependencies());
        // The spy is attached once the view model exists, so both signals have to come later, from
        // the event loop: one as the reload starts and one as it ends. Two signals with the flag
        // off at the end make one whole reload.
        QSignalSpy refreshing(&area, &Vantrel::ConversationViewModel::isRefreshingChanged);
        QTRY_COMPARE_WITH_TIMEOUT(refreshing.size(), 2, TestSupport::eventWaitMs);
        QVERIFY(!area.isRefreshing());
        // The conversation has no remote id, so a mistaken reload could only have asked by its
        // local id. That path is checked, and the log below shows that skipping the request is not
        // treated as an error.
        QVERIFY(f.transport
                    ->requestsTo(QStringLiteral("/conversation/") +
                                 f.context->currentCoordinator()->conversation().id)
                    .isEmpty());
        QVERIFY(f.logger->lines().isEmpty());
    }

    void reloadsFollowOnlyAChangeOfConversation() {
        MainFixture f;
        const auto a = f.storedConversation(QStringLiteral("C-A"), QStringLiteral("R-A"));
        const auto b = f.storedConversation(QStringLiteral("C-B"), QStringLiteral("R-B"));
        Vantrel::ConversationViewModel area(f.areaDependencies());
        drainEvents();
        const auto coordinatorA = f.provider->coordinator(a);
        f.context->setCurrentCoordinator(coordinatorA);
        drainEvents();
        // Setting the same coordinator again publishes it again, yet the area must not take that
        // for a change: the count for R-A below stays at 1.
        f.context->setCurrentCoordinator(coordinatorA);
        drainEvents();
        QTRY_VERIFY_WITH_TIMEOUT(!area.isRefreshing(), TestSupport::eventWaitMs);
        QCOMPARE(f.transport->requestsTo(QStringLiteral("/conversation/R-A")).size(), 1);
        f.context->setCurrentCoordinator(f.provider->coordinator(b));
        drainEvents();
        f.context->setCurrentCoordinator(coordinatorA);
        drainEvents();
        QTRY_VERIFY_WITH_TIMEOUT(!area.isRefreshing(), TestSupport::eventWaitMs);
        // The visits are A, A again, B, A. The repeat is no change, so A is fetched twice and B
        // once: a reload belongs to a change of conversation and is not saved up per conversation.
        QCOMPARE(f.transport->requestsTo(QStringLiteral("/conversation/R-A")).size(), 2);
        QCOMPARE(f.transport->requestsTo(QStringLiteral("/conversation/R-B")).size(), 1);
        QVERIFY(area.hasMessages());
        QVERIFY(!area.isNewThread());
    }

    // Two reloads overlap: the one of the conversation left behind ends first and must not hide the
    // progress of the current one.
    void onlyTheLatestReloadEndsTheRefreshing() {
        MainFixture f;
        const auto a = f.storedConversation(QStringLiteral("C-A"), QStringLiteral("R-A"));
        const auto b = f.storedConversation(QStringLiteral("C-B"), QStringLiteral("R-B"));
        Vantrel::ConversationViewModel area(f.areaDependencies());
        // Waits out the reload of the fixture's first conversation, which would otherwise be a
        // third one overlapping the two under test.
        QTRY_VERIFY_WITH_TIMEOUT(!area.isRefreshing(), TestSupport::eventWaitMs);
        f.transport->holdRequestsTo(QStringLiteral("/conversation/R-A"));
        f.context->setCurrentCoordinator(f.provider->coordinator(a));
        // The switch to B must wait until A's request is really under way. If A were left before
        // it had sent anything, there would be no overlap to test.
        QTRY_VERIFY_WITH_TIMEOUT(heldTo(*f.transport, QStringLiteral("/conversation/R-A")) >= 0,
                                 TestSupport::eventWaitMs);
        f.transport->holdRequestsTo(QStringLiteral("/conversation/R-B"));
        f.context->setCurrentCoordinator(f.provider->coordinator(b));
        QTRY_VERIFY_WITH_TIMEOUT(heldTo(*f.transport, QStringLiteral("/conversation/R-B")) >= 0,
                                 TestSupport::eventWaitMs);
        f.transport->answerHeld(heldTo(*f.transport, QStringLiteral("/conversation/R-A")), "{}", 500);
        // The log line is the proof that A's reload has ended. Without waiting for it, the next
        // check could pass merely because the answer had not been handled yet.
        QTRY_VERIFY_WITH_TIMEOUT(
            f.logger->lines().contains(QStringLiteral("error: Unable to refresh conversation")),
            TestSupport::eventWaitMs);
        drainEvents();
        // B's request is still held, so the progress must still show, although A's reload has just
        // failed.
        QVERIFY(area.isRefreshing());
        f.transport->answerHeld(heldTo(*f.transport, QStringLiteral("/conversation/R-B")), "{}", 500);
        QTRY_VERIFY_WITH_TIMEOUT(!area.isRefreshing(), TestSupport::eventWaitMs);
    }

    void theMessageListModelIsKeptPerConversation() {
        MainFixture f;
        Vantrel::ConversationViewModel area(f.areaDependencies());
        const auto first = f.context->currentCoordinator();
        Vantrel::ConversationMessages *model = area.messagesViewModel(first);
        // The provider hands back the coordinator it holds for this conversation, so the area
        // answers with the model it already made.
        QCOMPARE(area.messagesViewModel(f.provider->coordinator(first->conversation())), model);
        // A QPointer turns null when its object is deleted, which a plain pointer cannot show. It
        // must be set while the model is still alive, before the next conversation is asked for.
        const QPointer<Vantrel::ConversationMessages> old = model;
        const auto other = f.provider->coordinator(TarvikTest::newConversation(QStringLiteral("C-2")));
        Vantrel::ConversationMessages *next = area.messagesViewModel(other);
        QVERIFY(next != model);
        QCOMPARE(madeFor(next), QStringLiteral("C-2"));
        // The replaced model may be deleted from the event loop and not at once, hence the wait.
        // Callers must not hold on to a model after asking for that of another conversation.
        QTRY_VERIFY_WITH_TIMEOUT(!old, TestSupport::eventWaitMs);
    }

    void theShareModelIsKeptPerMessage() {
        MainFixture f;
        const auto stored = f.storedConversation(QStringLiteral("C-1"), QStringLiteral("R-1"));
        Vantrel::ConversationViewModel area(f.areaDependencies());
        // A local copy of the list: the two references below point into it and stay valid even if
        // the coordinator's own list changes.
        const auto messages = f.provider->coordinator(stored)->messages();
        const Tarvik::Message &prompt = messages.at(0);
        const Tarvik::Message &reply = messages.at(1);
        Vantrel::ShareMessageViewModel *shared = area.shareMessageViewModel(prompt);
        QCOMPARE(area.shareMessageViewModel(prompt), shared);
        Vantrel::ShareMessageViewModel *next = area.shareMessageViewModel(reply);
        QVERIFY(next != shared);
        QCOMPARE(next->messageID(), reply.id);
        QCOMPARE(madeFor(next), QStringLiteral("C-1"));
    }

    // A message whose conversation the provider no longer holds (a sign-out, a deletion) opens no
    // share screen; the program goes on.
    void aMessageOfAnUnknownConversationOpensNoShareScreen() {
        MainFixture f;
        const auto stored = f.storedConversation(QStringLiteral("C-1"), QStringLiteral("R-1"));
        Vantrel::ConversationViewModel area(f.areaDependencies());
        Tarvik::Message message = f.provider->coordinator(stored)->messages().at(1);
        // Nothing but the conversation id is changed. The message itself is still a real one, so
        // the refusal comes from the failed lookup of its conversation.
        message.conversationId = QStringLiteral("gone");
        f.logger->clear();
        QSignalSpy changes(&area, &Vantrel::ConversationViewModel::shareViewModelChanged);
        QCOMPARE(area.shareMessageViewModel(message), nullptr);
        area.setSharedMessage(message);
        QCOMPARE(area.shareViewModel(), nullptr);
        // The share model was null before the refused message and is null after it, so there is
        // nothing to announce.
        QCOMPARE(changes.size(), 0);
        QVERIFY(f.logger->lines().contains(
            QStringLiteral("error: Attempted to present share screen for unknown conversation ID gone")));

        area.setSharedMessage(f.provider->coordinator(stored)->messages().at(1));
        QVERIFY(area.shareViewModel());
        area.clearSharedMessage();
        QCOMPARE(area.shareViewModel(), nullptr);
        // One change when the share model appears and one when it is cleared; the refused message
        // before them added none.
        QCOMPARE(changes.size(), 2);
    }
};

// A Q_OBJECT class defined in a .cpp file needs its moc output included after the class, as below;
// QtTest finds the test slots through that meta-object.
VANTREL_TEST_CLASS(MainModelsTest)
#include "MainModelsTest.moc"
