// The coordinator's own state: what a new and a stored conversation publish and store, the title
// state derived from the conversation, the model and plug-ins resolved against the providers, the
// repository's events (a removal from any source stops it, also mid-reply) and the small controls.
#include "ConversationCoordinatorFixture.h"
#include "Support/TestMain.h"
#include "TreeFixtures.h"

using namespace Tarvik;
using namespace TarvikTest;
using TestSupport::awaitTask;

namespace {

// root -> user -> assistant, the answer complete, on the backend as R-1.
Conversation storedConversation(const QString &id = QStringLiteral("C-1")) {
    // Node ids (n-user, n-answer) differ from message ids (u-1, a-1), so a test can tell which of
    // the two a lookup takes and which it returns.
    auto conversation = newConversation(id);
    auto question = node(QStringLiteral("n-user"), user(QStringLiteral("u-1"), QStringLiteral("Hi")));
    auto answer = node(QStringLiteral("n-answer"), assistant(QStringLiteral("a-1"), QStringLiteral("Hello")));
    API::ConversationMessageMetadata metadata;
    // The slug recorded with the answer is what the coordinator shows as the model, ahead of the
    // configured one.
    metadata.modelSlug = QStringLiteral("qrm-4");
    // content() is copied, changed and set back as a whole. endTurn marks the answer as finished,
    // so it does not look like a reply still arriving.
    answer->setContent([&] {
        auto content = answer->content();
        content.metadata = metadata;
        content.endTurn = true;
        return content;
    }());
    conversation.tree()->rootNode()->add(question);
    question->add(answer);
    conversation.remoteId = QStringLiteral("R-1");
    conversation.title = QStringLiteral("Greetings");
    return conversation;
}

// qrm-4 is the slug recorded by storedConversation(), so fetching this list turns its unknown
// model into the one titled "Deep".
const QByteArray fastAndDeepModels = R"({"models": [
    {"slug": "qrm-3.5", "max_tokens": 1, "title": "Fast", "description": "", "tags": []},
    {"slug": "qrm-4", "max_tokens": 1, "title": "Deep", "description": "", "tags": [], "enabled_tools": ["tools3"]}],
    "categories": []})";

// Sets just the id, which the configuration keeps, and the namespace; the other fields stay at
// their defaults.
Plugin pluginOf(const QString &id, const QString &ns) {
    Plugin p;
    p.id = id;
    p.namespace_ = ns;
    return p;
}

} // namespace

// These tests check what the coordinator publishes and stores mostly without a reply running. Each
// starts from newConversation() or storedConversation() in a fixture of its own, and drains events
// before reading results that come in through the event loop.
class ConversationCoordinatorTest : public QObject {
    Q_OBJECT

private slots:
    // Creating a coordinator must not put an untouched conversation into the cache; otherwise
    // opening and leaving a new chat would leave an empty entry behind.
    void aNewConversationShowsAndStoresNothing() {
        CoordinatorFixture f;
        auto coordinator = f.coordinator(newConversation());
        drainEvents();
        QVERIFY(coordinator->messages().isEmpty());
        QCOMPARE(coordinator->titleState(), TitleState::unsupported());
        QCOMPARE(coordinator->state(), ConversationState::ready());
        QVERIFY(coordinator->isNewThread());
        QCOMPARE(f.cache->calls, QStringList());
    }

    void aStoredConversationIsShownAndStoredOnce() {
        CoordinatorFixture f;
        auto coordinator = f.coordinator(storedConversation());
        drainEvents();
        // Two messages from three nodes: the root is part of the tree but is not shown.
        QCOMPARE(coordinator->messages().size(), 2);
        QCOMPARE(coordinator->messages().last().text(), QStringLiteral("Hello"));
        QCOMPARE(coordinator->titleState(), TitleState::titled("Greetings"));
        QVERIFY(!coordinator->isNewThread());
        QCOMPARE(f.cache->calls, QStringList{"persist:C-1"});

        // A rebuild with an unchanged list and title stores nothing more.
        coordinator->select(QList<Plugin>{});
        drainEvents();
        QCOMPARE(f.cache->calls, QStringList{"persist:C-1"});
    }

    // The title state depends on the title and on whether the conversation has a remote id. The
    // rows cover a placeholder, a real title, no title, and no title without a remote id.
    void theTitleStateFollowsTheConversation_data() {
        QTest::addColumn<std::optional<QString>>("title");
        QTest::addColumn<bool>("onBackend");
        QTest::addColumn<TitleState>("expected");
        QTest::addColumn<QString>("shown");
        // The backend's placeholder has a small c and counts as no title. The text shown for it
        // has a capital C.
        QTest::newRow("backend placeholder")
            << std::optional<QString>("New chat") << true << TitleState::empty() << "New Chat";
        // Differs from the placeholder in one capital letter and is therefore a title of its own:
        // the comparison minds case.
        QTest::newRow("a real title")
            << std::optional<QString>("New Chat") << true << TitleState::titled("New Chat") << "New Chat";
        QTest::newRow("untitled on the backend")
            << std::optional<QString>() << true << TitleState::empty() << "New Chat";
        QTest::newRow("not on the backend")
            << std::optional<QString>() << false << TitleState::unsupported() << "New Chat";
    }
    void theTitleStateFollowsTheConversation() {
        QFETCH(std::optional<QString>, title);
        QFETCH(bool, onBackend);
        QFETCH(TitleState, expected);
        QFETCH(QString, shown);
        CoordinatorFixture f;
        auto conversation = storedConversation();
        conversation.title = title;
        // storedConversation() has the remote id R-1, so the row that is not on the backend has to
        // drop it.
        if (!onBackend)
            conversation.remoteId.reset();
        auto coordinator = f.coordinator(conversation);
        // Read without draining events: the title state is already derived when the coordinator is
        // created.
        QCOMPARE(coordinator->titleState(), expected);
        QCOMPARE(coordinator->titleState().title(), shown);
        QCOMPARE(TitleState::generating().title(), QStringLiteral("New Chat"));
    }

    // The slug recorded in the last reply decides which model is shown, and the provider's list
    // turns that slug into a model. The steps run from an unknown slug to a known model, then
    // through a list that no longer has it, and end with choosing another model.
    void theModelFollowsTheProviderAndTheRecordedSlug() {
        CoordinatorFixture f;
        auto coordinator = f.coordinator(storedConversation()); // its reply records qrm-4
        drainEvents();
        QCOMPARE(coordinator->modelState(), ModelState::unknownSlug("qrm-4"));

        f.transport->route(QStringLiteral("/models"), fastAndDeepModels);
        awaitTask(f.modelsProvider->fetchModels(true));
        runUntil([&] { return coordinator->modelState().model().has_value(); });
        QCOMPARE(coordinator->modelState().model()->title, QStringLiteral("Deep"));

        // A later list without it leaves the known model in place.
        f.transport->route(QStringLiteral("/models"), R"({"models": [], "categories": []})");
        awaitTask(f.modelsProvider->fetchModels(true));
        // Nothing is expected to change, so there is no condition to wait for; the drain gives the
        // empty list its chance to reach the coordinator before the checks.
        drainEvents();
        QCOMPARE(coordinator->modelState().slug(), QStringLiteral("qrm-4"));
        QVERIFY(coordinator->modelState().model().has_value());

        // Choosing another model changes the configuration; the recorded model stays shown.
        auto other = f.coordinator(storedConversation(QStringLiteral("C-2")));
        // The recorded slug qrm-4 still wins over the choice. It shows as unknown because this
        // coordinator was made after the empty list and has not seen the model.
        other->select(Model{QStringLiteral("qrm-3.5"), QStringLiteral("Fast"), {}, {}, {}, {}});
        QCOMPARE(other->conversation().configuration.model, QStringLiteral("qrm-3.5"));
        QCOMPARE(other->modelState(), ModelState::unknownSlug("qrm-4"));
        // With no reply there is no recorded slug, so here the chosen model is the one shown.
        auto fresh = f.coordinator(newConversation(QStringLiteral("C-3")));
        fresh->select(Model{QStringLiteral("qrm-7"), QStringLiteral("New"), {}, {}, {}, {}});
        QCOMPARE(fresh->modelState(), ModelState::unknownSlug("qrm-7"));
    }

    // select() keeps ids, not the Plugin objects it is given. The types come from looking those
    // ids up among the installed plug-ins, so even a plug-in just passed in shows as unknown when
    // it is not installed.
    void chosenPlugInsResolveAgainstTheInstalledOnes() {
        CoordinatorFixture f;
        auto coordinator = f.coordinator(newConversation());
        coordinator->select(QList<Plugin>{pluginOf("p-1", "weather"), pluginOf("p-2", "maps")});
        QCOMPARE(coordinator->conversation().configuration.pluginIDs,
                 std::optional(QList<QString>{"p-1", "p-2"}));
        // Nothing is installed: both are unknown ids now.
        QCOMPARE(coordinator->pluginTypes(),
                 (QList<PluginType>{PluginType::unknownID("p-1"), PluginType::unknownID("p-2")}));
        QVERIFY(coordinator->pluginsForDisplay().isEmpty());

        coordinator->select(QList<Plugin>{});
        // The optional holds an empty list and is not reset: choosing none differs from not having
        // chosen.
        QCOMPARE(coordinator->conversation().configuration.pluginIDs, std::optional(QList<QString>{}));
        QVERIFY(coordinator->pluginTypes().isEmpty());
    }

    void configuredPlugInsResolveOnceInstalled() {
        CoordinatorFixture f;
        f.transport->route(QStringLiteral("/aip/p"),
                           R"({"count": 1, "items": [{"id": "p-1", "namespace": "weather",
                                        "user_settings": {"is_installed": true}, "manifest": {"name_for_human": "Weather",
                                        "description_for_human": "", "auth": {"type": "none"}}}]})");
        auto conversation = storedConversation();
        // p-1 is in the scripted answer above and p-9 is not, so after the refresh one resolves
        // and the other must stay unknown, in the same order.
        conversation.configuration.pluginIDs = QList<QString>{"p-1", "p-9"};
        // The answer calls the plug-in, which shows under its name once it is known.
        const auto answer = conversation.currentLeafNode();
        auto call = answer->content();
        // The part before the dot matches the plug-in's namespace, "weather", which is how the
        // call finds its plug-in once that is installed.
        call.recipient = API::ConversationMessageRecipient::fromString(QStringLiteral("weather.forecast"));
        answer->setContent(call);
        auto coordinator = f.coordinator(conversation);
        drainEvents();
        QCOMPARE(coordinator->pluginTypes(),
                 (QList<PluginType>{PluginType::unknownID("p-1"), PluginType::unknownID("p-9")}));
        QVERIFY(std::holds_alternative<Message::Markdown>(coordinator->messages().last().content));
        Recorder<MessageList> lists(coordinator->messagesPublisher());
        drainEvents();
        // The lists from before the refresh are delivered and dropped, so the count at the end
        // covers just the rebuild.
        lists.values->clear();

        awaitTask(f.pluginManager->refreshInstalledPlugins());
        runUntil([&] { return coordinator->pluginTypes().first().plugin().has_value(); });
        QCOMPARE(coordinator->pluginTypes().first().plugin()->nameForHuman, QStringLiteral("Weather"));
        QCOMPARE(coordinator->pluginTypes().last(), PluginType::unknownID("p-9"));
        // Looked up by namespace, not by the id p-1; the unresolved p-9 has no namespace to appear
        // under.
        QVERIFY(coordinator->pluginsForDisplay().contains("weather"));
        drainEvents();
        // The messages were rebuilt with the plug-in.
        QCOMPARE(lists.values->size(), 1);
        // std::get throws if the message is still Markdown, so this checks the changed kind of
        // content along with the name.
        QCOMPARE(std::get<PluginCommand>(lists.values->last().last().content).pluginName,
                 QStringLiteral("Weather"));
    }

    void aFailedStoreIsLoggedAndChangesNothing() {
        CoordinatorFixture f;
        // Has to be set before the coordinator is made, because a stored conversation is written
        // once right after that.
        f.cache->failingIds << QStringLiteral("C-1");
        auto coordinator = f.coordinator(storedConversation());
        drainEvents();
        QCOMPARE(f.logger->lines(), QStringList{"error: Unable to update conversation"});
        QCOMPARE(coordinator->messages().size(), 2);
        // A failed write must not be taken for a removal, which would stop later stores as well.
        QVERIFY(!coordinator->isDeleted());
    }

    // Three stores, of which one may get through: the same conversation marked as not a refresh, a
    // refresh of another conversation, and a refresh of this one. The first and the last store the
    // same value, so the flag alone makes the difference between them.
    void eventsFromTheRepositoryAreFollowedUnlessTheyAreItsOwn() {
        CoordinatorFixture f;
        auto coordinator = f.coordinator(storedConversation());
        drainEvents();

        auto renamed = storedConversation();
        renamed.title = QStringLiteral("Elsewhere");
        awaitTask(f.repository->update(renamed, false)); // external: a coordinator's own kind of store
        drainEvents();
        QCOMPARE(coordinator->conversation().title, std::optional<QString>("Greetings"));

        auto another = storedConversation(QStringLiteral("C-9"));
        another.title = QStringLiteral("Not mine");
        awaitTask(f.repository->update(another, true));
        drainEvents();
        QCOMPARE(coordinator->conversation().title, std::optional<QString>("Greetings"));

        awaitTask(f.repository->update(renamed, true)); // a refresh
        drainEvents();
        QCOMPARE(coordinator->conversation().title, std::optional<QString>("Elsewhere"));
        QCOMPARE(coordinator->titleState(), TitleState::titled("Elsewhere"));
    }

    void aRemovalThroughTheRepositoryStopsStoring() {
        CoordinatorFixture f;
        // Scripts the backend's consent to the removal, which is asked for under the remote id.
        f.transport->route(QStringLiteral("/conversation/R-1"), R"({"success": true})");
        auto coordinator = f.coordinator(storedConversation());
        drainEvents();
        // Drops the first store, so that a persist call found at the end must have come after the
        // removal.
        f.cache->calls.clear();

        // The caller forgets markAsDeleted(): the repository's own removal event is enough.
        awaitTask(f.repository->remove(coordinator->conversation()));
        drainEvents();
        QVERIFY(coordinator->isDeleted());
        QVERIFY(!f.cache->stored.contains("C-1"));

        coordinator->select(QList<Plugin>{pluginOf("p-1", "weather")}); // a rebuild that would store
        drainEvents();
        QVERIFY(!f.cache->stored.contains("C-1"));
        // Filtered, because the removal may leave cache calls of its own in the list; what must be
        // missing is a new write, which would bring the conversation back.
        QCOMPARE(f.cache->calls.filter("persist"), QStringList());
    }

    // A refresh waits until the reply has ended, but a removal does not: the coordinator is marked
    // as deleted while the stream is still held, and the stream is stopped.
    void aRemovalDuringAReplyAppliesAtOnce() {
        CoordinatorFixture f;
        auto coordinator = f.coordinator(storedConversation());
        const auto script = StreamScript::heldAt(1, growingReply("R-1", "A-2", 3));
        f.streams->scripts.push_back(script);
        awaitTask(coordinator->submit(QStringLiteral("More")));
        runUntil([&] { return coordinator->messages().last().text() == QStringLiteral("w1"); });

        drainEvents();
        // Makes sure the conversation is in the repository's store before the reset, so that there
        // is something to announce as removed.
        QVERIFY(f.cache->stored.contains("C-1"));
        awaitTask(f.repository->reset()); // a logout announces every conversation as removed
        drainEvents();
        QVERIFY(coordinator->isDeleted());
        // The stop reaches the stream, which ends its reply as it stands.
        runUntil([&] { return coordinator->state().kind() == ConversationState::Kind::ready; });
        QCOMPARE(coordinator->messages().last().text(), QStringLiteral("w1"));
        // Releases the two responses held back until now. They belong to a stopped stream, so the
        // text must stay at "w1".
        script.holdGate->wake();
        drainEvents();
        QCOMPARE(coordinator->messages().last().text(), QStringLiteral("w1"));
    }

    void controlsWithNothingRunningChangeNothing() {
        CoordinatorFixture f;
        auto coordinator = f.coordinator(storedConversation());
        drainEvents();
        f.cache->calls.clear();
        Recorder<MessageList> lists(coordinator->messagesPublisher());
        drainEvents();
        // Clears the list already delivered to the new recorder, so that any list counted below
        // was published by the calls that follow.
        lists.values->clear();

        coordinator->cancel();
        coordinator->setCurrentLeafNode(coordinator->currentLeafNode()); // the same leaf: no task
        // Sets the system prompt without a new message list or a store; both are checked below.
        coordinator->edit(QStringLiteral("Be brief"));
        drainEvents();
        QCOMPARE(coordinator->state(), ConversationState::ready());
        QCOMPARE(lists.values->size(), 0);
        QCOMPARE(coordinator->systemPrompt(), std::optional<QString>("Be brief"));
        QCOMPARE(f.cache->calls, QStringList());
        // The nearest user message above the answer, the answer itself excluded.
        QCOMPARE(coordinator->nearestUserAncestor("a-1")->id(), QStringLiteral("n-user"));
        // Above u-1 there is just the root, and the message itself does not count, so the result
        // is null; callers have to check for that.
        QCOMPARE(coordinator->nearestUserAncestor("u-1"), nullptr);
    }
};

VANTREL_TEST_CLASS(ConversationCoordinatorTest)
#include "ConversationCoordinatorTest.moc"
