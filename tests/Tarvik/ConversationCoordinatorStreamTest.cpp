// A reply through the coordinator over the real client with the network scripted: the request each
// operation sends, responses grown into the tree, the end of a reply (normal, stopped, cut short,
// replaced, silently failed), changes from elsewhere while a reply streams, and what a reply starts
// (moderation, suggestions, storing).
#include "ConversationCoordinatorFixture.h"
#include "Support/TestMain.h"

using namespace Tarvik;
using namespace TarvikTest;
using TestSupport::awaitTask;
using Kind = ConversationState::Kind;

namespace {

// Gives an empty string while no message is shown, so a runUntil condition can poll it from the
// start; last() on an empty list is not allowed.
QString lastText(const ConversationCoordinator &coordinator) {
    const auto messages = coordinator.messages();
    return messages.isEmpty() ? QString() : messages.last().text();
}

// The roles of the branch from the root to the leaf, root excluded.
QStringList branchRoles(const ConversationCoordinator &coordinator) {
    QStringList roles;
    // The list holds the parents from the root down and leaves the leaf out, so mid(1) drops the
    // root and the leaf is added after the loop. With root, user and an assistant leaf, the loop
    // adds "user" and the last step adds "assistant".
    for (const auto &node : coordinator.currentLeafNode()->collapseParentsIntoList().mid(1))
        roles << API::rawValue(node->content().author.role);
    roles << API::rawValue(coordinator.currentLeafNode()->content().author.role);
    return roles;
}

// count_if returns a wider signed type; the cast gives QCOMPARE an int to set against literals
// such as 0 and 1.
int count(const QList<ConversationState> &states, Kind kind) {
    return int(
        std::count_if(states.cbegin(), states.cend(), [kind](const auto &s) { return s.kind() == kind; }));
}

} // namespace

// Each test builds its own CoordinatorFixture, so scripts, recorded requests, flags and stored
// conversations do not carry over. A script has to be queued before the operation that opens its
// stream. Where a test holds a stream at a gate, it waits with runUntil for what the coordinator
// shows rather than for a time.
class ConversationCoordinatorStreamTest : public QObject {
    Q_OBJECT

private slots:
    // Two submits on one conversation, compared body by body. The first starts the conversation:
    // no conversation id, the root's message as parent, system prompt and user message. The second
    // builds on what the first reply brought back: the id R-1, the parent A-1 and one message.
    void theFirstAndALaterSubmitSendWhatTheConversationNeeds() {
        CoordinatorFixture f;
        // The list has to offer qrm-4 with "tools3" and be fetched before the check of
        // supportsPlugins() below; without the entry the slug would stay unknown to the
        // coordinator.
        f.transport->route(QStringLiteral("/models"),
                           R"({"models": [{"slug": "qrm-4", "max_tokens": 1, "title": "Q", "description": "",
                                        "tags": [], "enabled_tools": ["tools3"]}], "categories": []})");
        awaitTask(f.modelsProvider->fetchModels(true));
        auto conversation = newConversation();
        conversation.configuration.model = QStringLiteral("qrm-4");
        // With no reply yet there is no assistant message to name as parent, so the first request
        // falls back to the root's message. Its id is kept here for that comparison.
        const QString rootMessageId = conversation.tree()->rootNode()->content().id;
        auto coordinator = f.coordinator(conversation);
        drainEvents();
        QVERIFY(coordinator->modelState().supportsPlugins());
        // Sets the system prompt. It has to come before the first submit, because the second
        // request no longer carries a system message.
        coordinator->edit(QStringLiteral("Answer briefly."));

        reply(f, *coordinator, QStringLiteral("Hello"), {line("R-1", "A-1", "assistant", "Hi")});
        const QJsonObject first = f.streams->sentBody(0);
        // The key must be missing, not null or empty: the conversation has no remote id until the
        // first response brings R-1. Only contains() tells a missing key from an empty value.
        QVERIFY(!first.contains(QStringLiteral("conversation_id")));
        QCOMPARE(first.value("action").toString(), QStringLiteral("next"));
        QCOMPARE(first.value("parent_message_id").toString(), rootMessageId);
        QCOMPARE(first.value("model").toString(), QStringLiteral("qrm-4"));
        QCOMPARE(first.value("plugin_ids").toArray(), QJsonArray()); // supported, none chosen
        QCOMPARE(first.value("history_and_training_disabled").toBool(), false);
        const QJsonArray firstMessages = first.value("messages").toArray();
        QCOMPARE(firstMessages.size(), 2);
        QCOMPARE(firstMessages.at(0)["author"]["role"].toString(), QStringLiteral("system"));
        QCOMPARE(firstMessages.at(0)["content"]["parts"][0].toString(), QStringLiteral("Answer briefly."));
        QCOMPARE(firstMessages.at(1)["author"]["role"].toString(), QStringLiteral("user"));
        QCOMPARE(firstMessages.at(1)["content"]["parts"][0].toString(), QStringLiteral("Hello"));
        // The user's node has an id of its own, not its message's.
        const auto userNode =
            coordinator->currentLeafNode()->tree()->node(*coordinator->currentLeafNode()->parent());
        // Requests name messages by message id, while parent() and the tree's node() work with
        // node ids. The two id spaces must not be mixed, which is why both comparisons are made.
        QCOMPARE(userNode->content().id, firstMessages.at(1)["id"].toString());
        QVERIFY(userNode->id() != userNode->content().id);

        // The setting is read for each request, not once per coordinator: the body sent before
        // this switch says false, the one sent after it says true.
        f.settings->setHistoryEnabled(false);
        reply(f, *coordinator, QStringLiteral("And?"), {line("R-1", "A-2", "assistant", "More")});
        const QJsonObject later = f.streams->sentBody(1);
        QCOMPARE(later.value("conversation_id").toString(), QStringLiteral("R-1"));
        // The parent is the message id of the reply that ended the first exchange, not the id of
        // the user message above it or of the node that holds it.
        QCOMPARE(later.value("parent_message_id").toString(), QStringLiteral("A-1"));
        QVERIFY(!later.contains(QStringLiteral("plugin_ids")));
        QCOMPARE(later.value("messages").toArray().size(), 1); // the system prompt only starts a conversation
        QCOMPARE(later.value("history_and_training_disabled").toBool(), true);
        QCOMPARE(branchRoles(*coordinator), (QStringList{"user", "assistant", "user", "assistant"}));
    }

    // Three submits, the second refused. The tree and the request then disagree on purpose:
    // "Three" hangs under "Two" in the tree, while its request names A-1, the last message that
    // came from an assistant.
    void afterAFailedReplyTheParentIsTheLastAssistantMessage() {
        CoordinatorFixture f;
        auto coordinator = f.coordinator(newConversation());
        reply(f, *coordinator, QStringLiteral("One"), {line("R-1", "A-1", "assistant", "Reply")});
        StreamScript failing;
        // A refusal in the response head ends the reply before any response line, so no assistant
        // node is made and "Two" stays the leaf.
        failing.status = 500;
        failing.chunks = {R"({"detail": "overloaded"})"};
        f.streams->scripts.push_back(failing);
        // The task of singleShotSubmit() ends with the reply itself, so the state can be checked
        // right away. The task of submit() ends earlier, while the stream may still be running,
        // and needs a runUntil after it.
        awaitTask(coordinator->singleShotSubmit(QStringLiteral("Two")));
        QCOMPARE(coordinator->state().kind(), Kind::erroredOut);

        reply(f, *coordinator, QStringLiteral("Three"), {line("R-1", "A-3", "assistant", "Ok")});
        // Index 2, because the refused request counts too: 0 is "One", 1 is "Two" and 2 is
        // "Three".
        QCOMPARE(f.streams->sentBody(2).value("parent_message_id").toString(), QStringLiteral("A-1"));
        // The new user message hangs under the failed one.
        QCOMPARE(branchRoles(*coordinator), (QStringList{"user", "assistant", "user", "user", "assistant"}));
    }

    // The two actions differ in what they send. "continue" names the reply as parent and sends no
    // message; "variant" sends the user message again and names that same message as parent. The
    // last part checks that a reroll without a user message to go back to leaves all as it was.
    void continueAndRerollSendTheirActions() {
        CoordinatorFixture f;
        auto coordinator = f.coordinator(newConversation());
        reply(f, *coordinator, QStringLiteral("Write"), {line("R-1", "A-1", "assistant", "Once upon")});
        // A copy of the message, used for the continuation and later given other ids to build the
        // two rerolls that must do nothing.
        const Message answer = coordinator->messages().last();
        const QString userMessageId = coordinator->messages().first().id;

        // The continued reply comes back under the old message id A-1 and with the whole text, not
        // just the added words.
        f.streams->scripts.push_back(
            StreamScript{200, {line("R-1", "A-1", "assistant", "Once upon a time")}});
        // Recording starts after the first reply, so the awaitingResponse states of that submit do
        // not enter the count below.
        Recorder<ConversationState> states(coordinator->statePublisher());
        awaitTask(coordinator->continue_(answer));
        // Ready alone would not prove anything, since the coordinator was ready before the
        // continuation began; the longer text shows that the new response has arrived.
        runUntil([&] {
            return coordinator->state().kind() == Kind::ready && lastText(*coordinator).endsWith("time");
        });
        const QJsonObject continued = f.streams->sentBody(1);
        QCOMPARE(continued.value("action").toString(), QStringLiteral("continue"));
        QCOMPARE(continued.value("parent_message_id").toString(), QStringLiteral("A-1"));
        QVERIFY(!continued.contains("messages"));
        QVERIFY(!continued.contains("plugin_ids"));
        // A continuation goes on without an awaiting state, as the reply it extends is already
        // shown. The reroll below does pass through that state once.
        QCOMPARE(count(*states.values, Kind::awaitingResponse), 0);
        // A continued reply gets a node of its own under the leaf, even with the same message id.
        QCOMPARE(branchRoles(*coordinator), (QStringList{"user", "assistant", "assistant"}));

        // Emptied so that the reroll's request is at index 0.
        f.streams->requests.clear();

        f.streams->scripts.push_back(StreamScript{200, {line("R-1", "A-9", "assistant", "Another")}});
        // States still queued from the continuation are delivered first and then cleared;
        // otherwise they could land among those counted for the reroll.
        drainEvents();
        states.values->clear();
        // Two nodes carry the id A-1 by now, the reply and its continuation. From either of them
        // the nearest user message above is "Write", so the new variant lands under it and the
        // branch shrinks from three entries to two.
        awaitTask(coordinator->reroll(coordinator->messages().last()));
        const QJsonObject rerolled = f.streams->sentBody(0);
        QCOMPARE(rerolled.value("action").toString(), QStringLiteral("variant"));
        QCOMPARE(rerolled.value("messages").toArray().size(), 1);
        const QString askedId = rerolled.value("messages").toArray().at(0)["id"].toString();
        QCOMPARE(rerolled.value("parent_message_id").toString(), askedId);
        // The reply ends once the reader has decoded the end of the body, off the main thread.
        runUntil([&] {
            return coordinator->currentLeafNode()->content().id == QStringLiteral("A-9") &&
                   coordinator->state().kind() == Kind::ready;
        });
        drainEvents();
        QCOMPARE(count(*states.values, Kind::awaitingResponse), 1);
        QCOMPARE(coordinator->state().kind(), Kind::ready);
        // The new variant hangs beside the old reply, under the same user message.
        QCOMPARE(branchRoles(*coordinator), (QStringList{"user", "assistant"}));

        // Nothing above it, or an id no node holds: nothing changes, nothing is sent.
        f.streams->requests.clear();
        // Kept as a pointer: comparing it afterwards shows that no other node became the leaf,
        // even one with equal content.
        const auto before = coordinator->currentLeafNode();
        Message unknown = answer;
        unknown.id = QStringLiteral("nowhere");
        awaitTask(coordinator->reroll(unknown));
        Message first = answer;
        // The id of the topmost user message, which has just the root above it and so no user
        // message to ask again.
        first.id = userMessageId;
        awaitTask(coordinator->reroll(first));
        QCOMPARE(f.streams->requests.size(), 0);
        QCOMPARE(coordinator->currentLeafNode(), before);
        QCOMPARE(coordinator->state().kind(), Kind::ready);
    }

    // Twelve response lines make one reply node. The system and user lines are skipped, and the
    // ten that share the id A-1 update the same node, so the branch ends as user and assistant
    // while ten partial lists are published.
    void tenResponsesGrowOneNodeAndANormalEndFollowsUp() {
        CoordinatorFixture f;
        f.setFlag(Flagpole::RemoteFeatureFlagKey::promptSuggestions, true);
        auto coordinator = f.coordinator(newConversation());
        // Both recorders are attached before the submit, so that the first publication of the
        // reply is not missed.
        Recorder<ConversationState> states(coordinator->statePublisher());
        Recorder<MessageList> lists(coordinator->messagesPublisher());
        // A system and a user response first: skipped without a node.
        QList<QByteArray> lines{line("R-1", "S-1", "system", "setup"), line("R-1", "U-0", "user", "echo")};
        // Each of the ten responses holds the text so far: "w1", then "w1 w2", up to all ten
        // words. A response therefore replaces the node's text; appending would repeat words.
        lines += growingReply("R-1", "A-1", 10);
        reply(f, *coordinator, QStringLiteral("Count"), lines);

        QCOMPARE(branchRoles(*coordinator), (QStringList{"user", "assistant"}));
        QCOMPARE(coordinator->currentLeafNode()->content().text(),
                 QStringLiteral("w1 w2 w3 w4 w5 w6 w7 w8 w9 w10"));
        // The state is published when it changes, the messages once per response: each showed its
        // text as an unfinished reply, sharing the messages above it with the list before.
        QCOMPARE(count(*states.values, Kind::receivingResponse), 1);
        QCOMPARE(states.values->last().kind(), Kind::ready);
        QStringList partials;
        // Lists that are empty or end in a finished message are passed over, which leaves those
        // showing the growing reply. Each of these has a list before it, from before the reply
        // began, so at(i - 1) stays in range.
        for (qsizetype i = 0; i < lists.values->size(); ++i) {
            const MessageList &list = lists.values->at(i);
            if (list.isEmpty() || list.last().isComplete)
                continue;
            partials << list.last().text();
            // Each partial list must share its earlier messages with its predecessor; copying them
            // per response would make a long conversation dearer with every word that arrives.
            QVERIFY(list.sharesEarlierMessages(lists.values->at(i - 1)));
        }
        QCOMPARE(partials.size(), 10);
        QCOMPARE(partials.first(), QStringLiteral("w1"));
        QCOMPARE(partials.last(), QStringLiteral("w1 w2 w3 w4 w5 w6 w7 w8 w9 w10"));
        QVERIFY(coordinator->messages().last().isComplete);
        QCOMPARE(f.eventNames(),
                 (QStringList{"iOS: Thread: Generate Completion", "iOS: Thread: Completion Finished"}));

        // The user message is moderated on the first response, the reply at the end.
        const auto moderations = f.transport->requestsTo("/moderations");
        QCOMPARE(moderations.size(), 2);
        const auto bodyOf = [](const API::Request &r) { return QJsonDocument::fromJson(r.body).object(); };
        QCOMPARE(bodyOf(moderations.at(0)).value("input").toString(), QStringLiteral("Count"));
        QCOMPARE(bodyOf(moderations.at(1)).value("message_id").toString(), QStringLiteral("A-1"));
        const auto asked = f.transport->requestsTo("/generate_suggestions");
        QCOMPARE(asked.size(), 1);
        // The path carries the remote id R-1, not the local id C-1. The remote id came with the
        // first response, so it is known by the end of the reply.
        QCOMPARE(asked.first().url.path(),
                 QStringLiteral("/backend-api/conversation/R-1/experimental/generate_suggestions"));
        QCOMPARE(bodyOf(asked.first()),
                 (QJsonObject{{"message_id", "A-1"}, {"model", "qrm-3.5"}, {"num_suggestions", 2}}));
        // The answer to the suggestions request comes in by itself after the reply has ended, so
        // being ready does not mean that the suggestions are there.
        runUntil([&] { return !coordinator->suggestions().isEmpty(); });
        QCOMPARE(coordinator->suggestions(), f.suggestions);
    }

    // Here the message id changes from line to line, and each new id gets a node of its own under
    // the previous one. Repeating an id, as a growing reply does, would update the same node.
    void anAssistantToolAssistantChainMakesThreeNodes() {
        CoordinatorFixture f;
        auto coordinator = f.coordinator(newConversation());
        // The last line is built without a create time, so that the reply shows both cases: a time
        // to keep and one to fill in.
        reply(f, *coordinator, QStringLiteral("Compute"),
              {line("R-1", "A-1", "assistant", "Let me"), line("R-1", "T-1", "tool", "42"),
               line("R-1", "A-2", "assistant", "It is 42", std::nullopt)});
        QCOMPARE(branchRoles(*coordinator), (QStringList{"user", "assistant", "tool", "assistant"}));
        QCOMPARE(coordinator->currentLeafNode()->content().id, QStringLiteral("A-2"));
        // A missing create time is filled in; a given one is kept.
        const auto tool =
            coordinator->currentLeafNode()->tree()->node(*coordinator->currentLeafNode()->parent());
        QCOMPARE(tool->content().createTime, std::optional<double>(1700000000.5));
        // If the time had stayed missing, value_or would give 0 and the comparison would fail, so
        // this covers both that a time was set and that it is later than the tool's.
        QVERIFY(coordinator->currentLeafNode()->content().createTime.value_or(0) > 1700000000.5);
    }

    // Stops the stream between its first and second response to see what the first one alone sets
    // off: the remote id, the reply node as leaf, the moderation of the user message and the first
    // store. None of these may wait for the end of the reply.
    void theFirstResponseOfANewConversationIsShownModeratedAndStored() {
        CoordinatorFixture f;
        auto coordinator = f.coordinator(newConversation());
        // Lets one response through, "w1", and holds the other two until holdGate is woken.
        const auto script = StreamScript::heldAt(1, growingReply("R-1", "A-1", 3));
        f.streams->scripts.push_back(script);
        awaitTask(coordinator->submit(QStringLiteral("Hello")));
        // The remote id comes with the first response, so its presence marks that response as
        // handled; the drain then lets the work it started run.
        runUntil([&] { return coordinator->conversation().remoteId.has_value(); });
        drainEvents();

        // Between the first and the second response: the reply node is the leaf and is shown.
        QCOMPARE(coordinator->state().kind(), Kind::receivingResponse);
        QCOMPARE(coordinator->currentLeafNode()->content().id, QStringLiteral("A-1"));
        // The conversation records its leaf by node id, not by the message id A-1, and has to move
        // along with the coordinator's leaf.
        QCOMPARE(coordinator->conversation().currentLeafNodeId, coordinator->currentLeafNode()->id());
        QCOMPARE(lastText(*coordinator), QStringLiteral("w1"));
        QCOMPARE(coordinator->conversation().remoteId, std::optional<QString>("R-1"));
        // One request so far, for the user message. The reply is moderated when it ends, so a
        // second one here would mean that unfinished text was sent.
        QCOMPARE(f.transport->requestsTo("/moderations").size(), 1);
        // The cache files the conversation under its local id C-1 even once it has a remote one.
        // The contains() check comes first because constFind() on a missing key gives an iterator
        // that must not be read.
        QVERIFY(f.cache->stored.contains("C-1"));
        QVERIFY(f.cache->stored.constFind("C-1")->remoteId.has_value());

        script.holdGate->wake();
        runUntil([&] { return coordinator->state().kind() == Kind::ready; });
        QCOMPARE(lastText(*coordinator), QStringLiteral("w1 w2 w3"));
    }

    // A stop after the first response counts as a normal end: the partial text becomes a complete
    // message, is moderated and leads to suggestions. Compare the stop before any response,
    // further down, which has no follow-up.
    void stopWhileReceivingKeepsThePartialReply() {
        CoordinatorFixture f;
        f.setFlag(Flagpole::RemoteFeatureFlagKey::promptSuggestions, true);
        auto coordinator = f.coordinator(newConversation());
        // Two of the five responses get through. The gate is not opened here, so the reply can end
        // only through cancel().
        const auto script = StreamScript::heldAt(2, growingReply("R-1", "A-1", 5));
        f.streams->scripts.push_back(script);
        awaitTask(coordinator->submit(QStringLiteral("Tell")));
        // Stopping earlier would meet a stream without a response and take the other path, so the
        // test waits until the second response is shown.
        runUntil([&] { return lastText(*coordinator) == QStringLiteral("w1 w2"); });

        coordinator->cancel();
        runUntil([&] { return coordinator->state().kind() == Kind::ready; });
        drainEvents();
        QCOMPARE(lastText(*coordinator), QStringLiteral("w1 w2"));
        QVERIFY(coordinator->messages().last().isComplete);
        QCOMPARE(f.eventNames().last(), QStringLiteral("iOS: Thread: Completion Finished"));
        QCOMPARE(f.transport->requestsTo("/moderations").size(), 2);
        QCOMPARE(f.transport->requestsTo("/generate_suggestions").size(), 1);
        // The root, the user message and the partial reply: the stop adds no node and removes
        // none.
        QCOMPARE(f.cache->stored.constFind("C-1")->tree()->storage().size(), 3);
    }

    // A reply whose body ends without the closing "[DONE]" was cut short: what arrived stays in the
    // tree and the conversation shows the error instead of following the reply up as finished.
    void aReplyCutBeforeItsEndKeepsThePartialReplyAndShowsTheError() {
        CoordinatorFixture f;
        // With suggestions switched on, the missing suggestions request at the end is due to the
        // cut and not to the flag.
        f.setFlag(Flagpole::RemoteFeatureFlagKey::promptSuggestions, true);
        auto coordinator = f.coordinator(newConversation());
        StreamScript script{200, growingReply("R-1", "A-1", 2)};
        // The status and both lines are those of a good reply; the missing closing marker is the
        // sole sign that more should have come.
        script.done = false;
        f.streams->scripts.push_back(script);
        awaitTask(coordinator->singleShotSubmit(QStringLiteral("Tell")));
        drainEvents();

        QCOMPARE(coordinator->state(), ConversationState::erroredOut(ConversationCoordinatorError(
                                           ConversationCoordinatorError::Kind::unknown, std::nullopt)));
        // The partial reply stays the leaf, unlike after a refused request, where no response came
        // and the user message is the leaf.
        QCOMPARE(coordinator->currentLeafNode()->content().id, QStringLiteral("A-1"));
        QCOMPARE(lastText(*coordinator), QStringLiteral("w1 w2"));
        QCOMPARE(f.logger->lines().filter("error:").size(), 1);
        QVERIFY(!f.eventNames().contains("iOS: Thread: Completion Finished"));
        QVERIFY(f.transport->requestsTo("/generate_suggestions").isEmpty());
    }

    // The first stream is held after "w1", a second submit takes its place, and then the first is
    // let go to run to its end. That late end must not change the state, finish the second
    // submit's task or trigger the follow-up of a finished reply.
    void aReplacedStreamLeavesTheNewerOneAlone() {
        CoordinatorFixture f;
        auto coordinator = f.coordinator(newConversation());
        const auto first = StreamScript::heldAt(1, growingReply("R-1", "A-1", 3));
        const auto second = StreamScript::heldAt(1, growingReply("R-1", "A-2", 3));
        f.streams->scripts.push_back(first);
        f.streams->scripts.push_back(second);
        awaitTask(coordinator->submit(QStringLiteral("First")));
        runUntil([&] { return lastText(*coordinator) == QStringLiteral("w1"); });

        bool secondEnded = false;
        // The coordinator is passed by value, so the coroutine's frame keeps it alive. The flag is
        // passed by reference and has to outlive the task, which is why the task is awaited at the
        // end of the test.
        const auto waitForSecond = [](std::shared_ptr<ConversationCoordinator> c,
                                      bool &ended) -> QCoro::Task<void> {
            co_await c->singleShotSubmit(QStringLiteral("Second"));
            ended = true;
        };
        // A QCoro task starts running as soon as it is called and goes on to its first suspension,
        // so the second submit is under way here without being awaited. The task is kept for the
        // end of the test.
        auto waiting = waitForSecond(coordinator, secondEnded);
        // Waits for the message id because the text cannot tell the streams apart: both replies
        // begin with "w1".
        runUntil([&] { return coordinator->currentLeafNode()->content().id == QStringLiteral("A-2"); });
        first.holdGate->wake(); // the replaced stream goes on to its end
        drainEvents();

        QCOMPARE(coordinator->state().kind(), Kind::receivingResponse);
        QVERIFY(!secondEnded);
        QVERIFY(!f.eventNames().contains("iOS: Thread: Completion Finished"));
        QCOMPARE(f.transport->requestsTo("/moderations").size(), 2); // both user messages, no reply yet

        // The slot still holds the newer stream: stopping reaches it.
        coordinator->cancel();
        // The gate of the second stream stays closed, so its task can end only because cancel()
        // reached the newer stream.
        runUntil([&] { return secondEnded; });
        QCOMPARE(coordinator->state().kind(), Kind::ready);
        QCOMPARE(lastText(*coordinator), QStringLiteral("w1"));
        // One event for two streams: the stopped one counts as finished, the replaced one does
        // not.
        QCOMPARE(f.eventNames().count("iOS: Thread: Completion Finished"), 1);
        awaitTask(std::move(waiting));
    }

    // Two ways to end without any response: the user stops while the response head is still
    // awaited, or the transfer breaks while the flag turns the error handling off. Both must leave
    // the same result, so they share one test.
    void aStreamEndingSilentlyReturnsToReady_data() {
        QTest::addColumn<bool>("stopWhileOpening");
        QTest::addColumn<bool>("errorFixOff");
        QTest::newRow("stopped before the first response") << true << false;
        QTest::newRow("dropped transfer with the fix switched off") << false << true;
    }
    void aStreamEndingSilentlyReturnsToReady() {
        QFETCH(bool, stopWhileOpening);
        QFETCH(bool, errorFixOff);
        CoordinatorFixture f;
        // The flag disables the fix, so true means that a lost connection ends the reply quietly,
        // with no error state and no logged error.
        f.setFlag(Flagpole::RemoteFeatureFlagKey::disableStreamingNetworkErrorFix, errorFixOff);
        auto coordinator = f.coordinator(newConversation());
        StreamScript script;
        if (stopWhileOpening)
            script.openGate = Platform::Wakeup::make();
        else
            script.readFailure =
                std::make_exception_ptr(API::TransportError(API::TransportError::Kind::connectionLost));
        f.streams->scripts.push_back(script);
        awaitTask(coordinator->submit(QStringLiteral("Hello")));
        if (stopWhileOpening) {
            // The typing indicator is shown while the response is awaited. Seeing it makes sure
            // that the stop falls in that phase and not before the submit has taken effect.
            runUntil([&] { return lastText(*coordinator) == Message::typingIndicator(); });
            coordinator->cancel();
        }
        runUntil([&] { return coordinator->state().kind() == Kind::ready; });
        drainEvents();

        QCOMPARE(coordinator->state(), ConversationState::ready());
        QCOMPARE(lastText(*coordinator), QStringLiteral("Hello")); // no typing indicator left behind
        QCOMPARE(f.logger->lines().filter("error:"), QStringList());
        // The start is recorded but no finish: without a response there is no reply to follow up.
        QCOMPARE(f.eventNames(), QStringList{"iOS: Thread: Generate Completion"});
    }

    // A stored change must not swap the tree while a reply is still growing in it, or the
    // remaining responses would have no node to go to. The coordinator holds the change back and
    // applies it once the reply has ended.
    void aChangeFromElsewhereWaitsUntilTheReplyHasEnded() {
        CoordinatorFixture f;
        auto coordinator = f.coordinator(newConversation());
        const auto script = StreamScript::heldAt(1, growingReply("R-1", "A-1", 3));
        f.streams->scripts.push_back(script);
        awaitTask(coordinator->submit(QStringLiteral("Hello")));
        runUntil([&] { return lastText(*coordinator) == QStringLiteral("w1"); });
        // Held by the test so that the old tree can still be examined after the refresh has
        // replaced it in the conversation.
        const auto streamingTree = coordinator->conversation().tree();

        // A refresh files another value of the same conversation (as after a return to the foreground).
        Conversation refreshed(QStringLiteral("C-1"), ConversationConfig::defaultConfig());
        refreshed.remoteId = QStringLiteral("R-1");
        refreshed.title = QStringLiteral("From the backend");
        // With true the store is one that coordinators follow. With false the event would be
        // ignored as a coordinator's own kind, and nothing would have to wait.
        awaitTask(f.repository->update(refreshed, true));
        drainEvents();
        // The event has been delivered by now, so the unchanged tree shows that it was put off
        // rather than still on its way.
        QCOMPARE(coordinator->conversation().tree(), streamingTree);

        script.holdGate->wake();
        runUntil([&] { return coordinator->state().kind() == Kind::ready; });
        drainEvents();
        // The reply grew in the tree it started in, and the refresh came in after it.
        QCOMPARE(streamingTree->node(coordinator->conversation().currentLeafNodeId.value_or(QString())),
                 nullptr);
        QCOMPARE(coordinator->conversation().title, std::optional<QString>("From the backend"));
        // The same tree object, not an equal one: the refreshed value is taken over whole,
        // replacing the conversation that the reply grew in.
        QCOMPARE(coordinator->conversation().tree(), refreshed.tree());
        // Searched by message id in the old tree: all three responses went there, even though two
        // of them came after the refresh.
        const auto replyNode =
            streamingTree->first([](const TreeNode &n) { return n.content().id == "A-1"; });
        QCOMPARE(replyNode->content().text(), QStringLiteral("w1 w2 w3"));
    }
};

VANTREL_TEST_CLASS(ConversationCoordinatorStreamTest)
#include "ConversationCoordinatorStreamTest.moc"
