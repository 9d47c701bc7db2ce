// The main screen's view model: new chats (reuse of an empty conversation, the remote switch, a
// conversation with a remote id), when a new chat is allowed, deletion of the current conversation
// versus another, the start-up flag and the new-conversation link, title and model name, the
// configurator's visibility, the disclosures, the menu's actions, rename and turning history on.
#include "MainFixture.h"
#include "Support/Await.h"

#include <QSignalSpy>

using namespace MainTest;
using Flagpole::RemoteFeatureFlagKey;
using TarvikTest::drainEvents;
using Vantrel::ConversationRootViewModel;

namespace {

// Gives one value per new-chat event, in the order sent, so the length tells how many chats were
// started and the values tell how. {true, false} means one started by the app, then one asked for.
QList<bool> autoCreated(const QList<TarvikTest::TrackedEvent> &events) {
    QList<bool> values;
    for (const auto &event : events) {
        // Other events are passed over. One without properties, or without this property, counts
        // as false.
        if (event.name == QStringLiteral("iOS: Thread: Create New Thread"))
            values << event.properties.value_or(Analytics::AnalyticsProperties{})
                          .value("is_auto_created")
                          .toBool();
    }
    return values;
}

} // namespace

// QtTest runs a test once per row of the function with the same name and _data at its end; the
// names in QFETCH must match the columns there. The flags and settings under test are set before
// the root view model is made.
class MainRootTest : public QObject {
    Q_OBJECT

private slots:
    void newChatReusesAnEmptyConversationUnlessSwitchedOff_data() {
        QTest::addColumn<bool>("reuseOff");
        QTest::newRow("reuse") << false;
        QTest::newRow("switched off") << true;
    }
    void newChatReusesAnEmptyConversationUnlessSwitchedOff() {
        QFETCH(bool, reuseOff);
        MainFixture f;
        // The flag switches reuse off, so true is the row in which an empty conversation is
        // replaced.
        f.setFlag(RemoteFeatureFlagKey::disableConversationCoordinatorReuse, reuseOff);
        ConversationRootViewModel root(f.rootDependencies());
        const auto before = f.context->currentCoordinator();
        root.startNewThread(false);
        // With reuse the coordinator stays the same, so there is no change to wait for. The
        // request for the models happens in both rows and serves as the sign; the drain then lets
        // its answer take effect.
        QTRY_VERIFY_WITH_TIMEOUT(!f.transport->requestsTo(QStringLiteral("/models")).isEmpty(),
                                 TestSupport::eventWaitMs);
        drainEvents();
        const auto after = f.context->currentCoordinator();
        // With reuseOff false the coordinator must be the same one, with true another one. The
        // model and the single event below are expected either way.
        QCOMPARE(after == before, !reuseOff);
        QCOMPARE(after->modelState().slug(), QStringLiteral("qrm-3.5"));
        QCOMPARE(autoCreated(*f.events), QList<bool>{false});
    }

    void aConversationWithARemoteIdIsNotReused() {
        MainFixture f;
        Tarvik::Conversation remote = TarvikTest::newConversation(QStringLiteral("C-9"));
        // No message is added, so by its messages alone this conversation could be reused. The
        // remote id is what rules it out.
        remote.remoteId = QStringLiteral("R-9");
        const auto coordinator = f.provider->coordinator(remote);
        f.context->setCurrentCoordinator(coordinator);
        ConversationRootViewModel root(f.rootDependencies());
        root.startNewThread(false);
        QTRY_VERIFY_WITH_TIMEOUT(f.context->currentCoordinator() != coordinator, TestSupport::eventWaitMs);
        QVERIFY(f.context->isNewThread());
    }

    void aMissingDefaultModelStartsNothing() {
        MainFixture f;
        f.transport->route(QStringLiteral("/models"), QByteArray("{}"), 500);
        ConversationRootViewModel root(f.rootDependencies());
        const auto before = f.context->currentCoordinator();
        root.startNewThread(false);
        // A test that nothing happens needs an event to wait for. The logged error shows that the
        // attempt is over, so an unchanged coordinator afterwards means that no chat was started.
        QTRY_VERIFY_WITH_TIMEOUT(
            f.logger->lines().contains(QStringLiteral("error: Failed to fetch default model")),
            TestSupport::eventWaitMs);
        QCOMPARE(f.context->currentCoordinator(), before);
    }

    void aNewChatNeedsMessagesAndModels() {
        MainFixture f;
        ConversationRootViewModel root(f.rootDependencies());
        drainEvents();
        QVERIFY(!root.canAddNewThread());
        QVERIFY(!root.allowsThreadActions());
        // A conversation with messages is enough for the thread actions, but a new chat also needs
        // the list of models, which is loaded last.
        const auto stored = f.storedConversation(QStringLiteral("C-1"), QStringLiteral("R-1"));
        f.context->setCurrentCoordinator(f.provider->coordinator(stored));
        drainEvents();
        QVERIFY(root.allowsThreadActions());
        QVERIFY(!root.canAddNewThread());
        f.loadModels();
        QVERIFY(root.canAddNewThread());
    }

    void deletingTheCurrentConversationStartsANewOne() {
        MainFixture f;
        f.transport->route(QStringLiteral("/conversation/R-1"), QByteArray("{\"success\": true}"));
        f.transport->route(QStringLiteral("/conversation/R-2"), QByteArray("{\"success\": true}"));
        const auto current = f.storedConversation(QStringLiteral("C-1"), QStringLiteral("R-1"));
        const auto other = f.storedConversation(QStringLiteral("C-2"), QStringLiteral("R-2"));
        f.context->setCurrentCoordinator(f.provider->coordinator(current));
        ConversationRootViewModel root(f.rootDependencies());
        // Called for its effect: the history must exist before the drain so that it has the
        // repository's list, since it refuses to delete a conversation it does not list.
        root.historyViewModel();
        drainEvents();
        // Clears what the start sent, so that the lists below hold nothing but the new chats
        // caused by the two deletions.
        f.events->clear();
        // Another conversation, from the history list.
        TestSupport::awaitTask(root.historyViewModel()->deleteConversation(QStringLiteral("C-2")));
        drainEvents();
        // Deleting a conversation that is not the current one leaves the current one in place and
        // starts no chat.
        QCOMPARE(autoCreated(*f.events), QList<bool>{});
        // The current one, from the menu.
        root.deleteConversation();
        // The deletion from the menu gives no task to wait for, so its event is polled. True marks
        // the new chat as the app's own doing, not the user's.
        QTRY_COMPARE_WITH_TIMEOUT(autoCreated(*f.events), QList<bool>{true}, TestSupport::eventWaitMs);
        // A wait of its own, because the event can precede the switch: the new chat still has to
        // get its default model before the coordinator changes.
        QTRY_VERIFY_WITH_TIMEOUT(f.context->currentCoordinator()->conversation().id != QStringLiteral("C-1"),
                                 TestSupport::eventWaitMs);
        // The replacement chat is empty and not listed in the repository, so once both stored
        // conversations are deleted nothing is left.
        QVERIFY(f.repository->conversations().get().isEmpty());
        Q_UNUSED(other);
    }

    void theStartFlagAndTheLinkStartNewChats() {
        MainFixture f;
        // Must be set before the view model is made: the constructor acts on it, and the check
        // below follows without running the event loop.
        f.appSession->setShouldStartWithNewThread();
        ConversationRootViewModel root(f.rootDependencies());
        QCOMPARE(autoCreated(*f.events), QList<bool>{true});
        // A chat started by the app leaves the composer alone; the one asked for through the link
        // below activates it.
        QVERIFY(!root.conversationActive());
        f.appSession->setWantsNewThread();
        // The inner parentheses keep the comma of the list from splitting the macro's arguments.
        QCOMPARE(autoCreated(*f.events), (QList<bool>{true, false}));
        QVERIFY(root.conversationActive());
    }

    void titleAndModelNameFollowTheCoordinator() {
        MainFixture f;
        f.transport->route(QStringLiteral("/models"), modelsBody({QStringLiteral("qrm-3.5")}, 1));
        f.loadModels();
        ConversationRootViewModel root(f.rootDependencies());
        drainEvents();
        QCOMPARE(root.threadTitle(), QStringLiteral("New Chat"));
        Tarvik::Conversation trip = TarvikTest::newConversation(QStringLiteral("C-7"));
        trip.remoteId = QStringLiteral("R-7");
        trip.title = QStringLiteral("Trip");
        f.context->setCurrentCoordinator(f.provider->coordinator(trip));
        drainEvents();
        // The header joins the title and the model's display name with a bullet (U+2022) between
        // spaces.
        QCOMPARE(root.menuHeader(), QStringLiteral("Trip \u2022 Default"));
        // Its model is not in the loaded list, so there is no display name to find and the slug
        // itself is shown. It has no title either, which brings "New Chat" back after "Trip".
        Tarvik::Conversation unknown(QStringLiteral("C-8"),
                                     Tarvik::ConversationConfig{QStringLiteral("qrm-9"), {}});
        f.context->setCurrentCoordinator(f.provider->coordinator(unknown));
        drainEvents();
        QCOMPARE(root.modelName(), QStringLiteral("qrm-9"));
        QCOMPARE(root.threadTitle(), QStringLiteral("New Chat"));
    }

    void theConfiguratorNeedsTwoCategoriesAndThePicker_data() {
        QTest::addColumn<int>("categories");
        QTest::addColumn<bool>("pickerOff");
        QTest::addColumn<bool>("shown");
        QTest::newRow("one category") << 1 << false << false;
        QTest::newRow("two categories") << 2 << false << true;
        // Two categories would be enough, but the switch wins over them.
        QTest::newRow("two, picker off") << 2 << true << false;
    }
    void theConfiguratorNeedsTwoCategoriesAndThePicker() {
        QFETCH(int, categories);
        QFETCH(bool, pickerOff);
        QFETCH(bool, shown);
        MainFixture f;
        f.setFlag(RemoteFeatureFlagKey::disableModelPicker, pickerOff);
        f.transport->route(QStringLiteral("/models"), modelsBody({QStringLiteral("qrm-3.5")}, categories));
        ConversationRootViewModel root(f.rootDependencies());
        // The models arrive after the view model was made, so the answer has to follow the loaded
        // list and cannot be settled in the constructor.
        f.loadModels();
        QCOMPARE(root.shouldDisplayConfigurator(), shown);
    }

    void disclosuresShowOnFirstRunOrWhenForced_data() {
        QTest::addColumn<bool>("seen");
        QTest::addColumn<bool>("forced");
        QTest::addColumn<bool>("shown");
        // The four rows cover both inputs in full: shown is true unless the disclosures were seen
        // and are not forced.
        QTest::newRow("first run") << false << false << true;
        QTest::newRow("first run, forced") << false << true << true;
        QTest::newRow("seen") << true << false << false;
        QTest::newRow("seen, forced") << true << true << true;
    }
    void disclosuresShowOnFirstRunOrWhenForced() {
        QFETCH(bool, seen);
        QFETCH(bool, forced);
        QFETCH(bool, shown);
        MainFixture f;
        f.settings->setSeenDisclosures(seen);
        f.localFlags->setLocalOverride(forced, Flagpole::LocalFeatureFlagKey::forceDisclosures);
        ConversationRootViewModel root(f.rootDependencies());
        QCOMPARE(root.showsDisclosures(), shown);
    }

    void continueClosesTheDisclosuresAndMarksThemSeenOnce() {
        MainFixture f;
        ConversationRootViewModel root(f.rootDependencies());
        auto writes = std::make_shared<int>(-1); // the subscription's first delivery is no write
        const auto changes = f.settings->changePublisher().subscribe(
            std::weak_ptr<void>(writes), [writes](const std::monostate &) { ++*writes; });
        // Takes in the first delivery now, which brings the counter from -1 to 0 before anything
        // is written.
        drainEvents();
        root.disclosuresShown();
        root.disclosuresContinue();
        // Closing after Continue has already closed them, as when the popup reports its own
        // closing. It must not mark the disclosures seen a second time.
        root.setShowsDisclosures(false);
        drainEvents();
        QVERIFY(!root.showsDisclosures());
        QVERIFY(f.settings->seenDisclosures());
        // The counter goes from -1 to 0 with the first delivery and to 1 with the one write; a
        // second write from the repeated closing would make it 2.
        QCOMPARE(*writes, 1);
        QCOMPARE(f.eventNames(), (QStringList{QStringLiteral("iOS: Navigation: Welcome Modal"),
                                              QStringLiteral("iOS: Navigation: Welcome Modal Continue")}));
    }

    void theMenuTapSendsItsEventAndImpact() {
        MainFixture f;
        ConversationRootViewModel root(f.rootDependencies());
        root.menuTapped();
        QCOMPARE(f.eventNames(), QStringList{QStringLiteral("iOS: Thread: Tap Menu")});
        // The order counts: the impact is played first and then prepared again.
        QCOMPARE(f.haptics->played,
                 (QStringList{QStringLiteral("medium"), QStringLiteral("prepare medium")}));
    }

    void newChatWhenNotAllowedOnlyFocusesTheComposer() {
        MainFixture f;
        ConversationRootViewModel root(f.rootDependencies());
        const auto before = f.context->currentCoordinator();
        root.newChatChosen();
        drainEvents();
        // The whole list is compared, so the tap is recorded but no event for a created chat may
        // follow it. The fixture has neither messages nor loaded models, which is why a new chat
        // is not allowed.
        QCOMPARE(f.eventNames(), QStringList{QStringLiteral("iOS: Thread: Tap New Thread")});
        QVERIFY(root.conversationActive());
        QCOMPARE(f.context->currentCoordinator(), before);
    }

    // A title of only white space is no title: the coordinator, which refuses an empty one, gets
    // the trimmed text.
    void renameTrimsTheTitle_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent");
        // An empty value in the sent column stands for no request at all, not for a request with
        // an empty title.
        QTest::newRow("spaces and a line break") << QStringLiteral("  \n ") << QString();
        QTest::newRow("padded") << QStringLiteral("  Trip \n") << QStringLiteral("Trip");
    }
    void renameTrimsTheTitle() {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        MainFixture f;
        f.transport->route(QStringLiteral("/conversation/R-1"), QByteArray("{\"success\": true}"));
        const auto stored = f.storedConversation(QStringLiteral("C-1"), QStringLiteral("R-1"));
        f.context->setCurrentCoordinator(f.provider->coordinator(stored));
        ConversationRootViewModel root(f.rootDependencies());
        root.historyViewModel();
        drainEvents();
        // The same path may already have been asked for while the conversation was opened. Those
        // requests are counted here and skipped below, which leaves the ones made by the rename.
        const qsizetype before = f.transport->requestsTo(QStringLiteral("/conversation/R-1")).size();
        root.renameConversation(typed);
        drainEvents();
        const auto renames = f.transport->requestsTo(QStringLiteral("/conversation/R-1")).mid(before);
        if (sent.isEmpty()) {
            QVERIFY(renames.isEmpty());
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(root.threadTitle(), sent, TestSupport::eventWaitMs);
            QCOMPARE(renames.size(), 1);
            // The body carries the trimmed text: "  Trip \n" is sent as "Trip".
            QCOMPARE(QJsonDocument::fromJson(renames.first().body).object().value("title").toString(), sent);
        }
    }

    // The history's turn-on, from its "Chat History is off.", reaches the history it presents.
    void turningHistoryOnShowsTheList() {
        MainFixture f;
        f.storedConversation(QStringLiteral("C-1"), QStringLiteral("R-1"));
        f.settings->setHistoryEnabled(false);
        ConversationRootViewModel root(f.rootDependencies());
        drainEvents();
        QVERIFY(!root.historyEnabled());
        // One conversation is stored, so the content is not off for lack of entries: the setting
        // decides, and turning it on makes the same history show its list.
        QCOMPARE(root.historyViewModel()->historyContent(), Vantrel::HistoryViewModel::HistoryOff);
        root.turnOnHistory();
        drainEvents();
        QVERIFY(root.historyEnabled());
        QCOMPARE(root.historyViewModel()->historyContent(), Vantrel::HistoryViewModel::List);
    }
};

VANTREL_TEST_CLASS(MainRootTest)
#include "MainRootTest.moc"
