// The coordinator's incremental derivations against the straightforward computations they stand in
// for, after every step of conversations grown as the coordinator grows them: the shown branch's
// messages against the adapter's full rebuild, and the kept latest model slug against the search of
// the conversation. A list that only grew at its end shares its earlier messages with the one before.
#include "Support/TestMain.h"
#include "Tarvik/LatestModelSlug.h"
#include "Tarvik/ShownBranch.h"
#include "TreeFixtures.h"

#include <QTest>

#include <functional>

using namespace Tarvik;
using namespace TarvikTest;
using State = MessageListAdapter::StreamingState;
using Role = API::ConversationMessageAuthorRole;

namespace {

const QString slugShownWhileAwaiting = QStringLiteral("qrm-4");

// A conversation grown step by step as the coordinator grows it, with the derivations kept beside
// it told of every change as the coordinator tells them.
struct Growing {
    Conversation conversation{QStringLiteral("C-1"), ConversationConfig{QStringLiteral("qrm-3.5"), {}}};
    TreeNodePtr leaf = conversation.currentLeafNode();
    PluginTable plugins;
    State state = State::ready;
    ShownBranch shown;
    LatestModelSlug slug;
    int made = 0;

    Growing() { slug.reset(conversation); }

    void add(API::ConversationMessage message) {
        auto node =
            TreeNode::make(QStringLiteral("n-%1").arg(++made), Instant{double(made)}, std::move(message));
        leaf->add(node);
        slug.added(node);
        leaf = node;
    }
    void replace(API::ConversationMessage message) {
        leaf->setContent(std::move(message));
        slug.replaced(conversation, leaf);
    }
    MessageList messages() {
        return shown.messages(leaf, conversation, plugins, state, slugShownWhileAwaiting);
    }
    QList<Message> rebuiltInFull() const {
        const MessageListAdapter adapter;
        return adapter.applyStreamingState(
            adapter.messages(adapter.pathMessages(leaf), conversation, plugins), conversation, state,
            slugShownWhileAwaiting);
    }
};

using Step = std::function<void(Growing &)>;
struct Scenario {
    QList<Step> steps;
};

API::ConversationMessage withSlug(API::ConversationMessage message, const std::optional<QString> &slug) {
    if (slug) {
        message.metadata = API::ConversationMessageMetadata{};
        message.metadata->modelSlug = slug;
    }
    return message;
}

Step ask(const QString &text) {
    return [text](Growing &g) {
        g.add(user(QStringLiteral("u-%1").arg(g.made + 1), text));
        g.state = State::awaitingResponse;
    };
}

// A response for a message not seen yet: a new node under the leaf.
Step answer(const QString &id, const QString &text, std::optional<QString> slug = std::nullopt) {
    return [=](Growing &g) {
        g.add(withSlug(assistant(id, text), slug));
        g.state = State::receivingResponse;
    };
}

// A later response for the leaf's message.
Step grow(const QString &text, std::optional<QString> slug = std::nullopt) {
    return [=](Growing &g) {
        auto message = g.leaf->content();
        message.content = API::TextContent::fromText(text);
        g.replace(withSlug(message, slug));
    };
}

Step dropSlug() {
    return [](Growing &g) {
        auto message = g.leaf->content();
        message.metadata.reset();
        g.replace(message);
    };
}

Step endTurn() {
    return [](Growing &g) {
        auto message = g.leaf->content();
        message.endTurn = true;
        g.replace(message);
    };
}

Step searchResult(const QString &id, std::optional<QString> title) {
    return [=](Growing &g) {
        auto message = TarvikTest::message(id, Role::tool);
        message.user = API::ConversationMessageUser{QStringLiteral("bing_search")};
        message.metadata = API::ConversationMessageMetadata{};
        if (title)
            message.metadata->citeMetadata = API::ConversationMessageMetadataCiteMetadata{
                QList<API::ConversationMessageMetadataCitationMetadata>{
                    {*title, "https://example.org/", {}, {}}}};
        if (g.leaf->content().id == id)
            g.replace(message);
        else
            g.add(message);
    };
}

Step clickQuery(const QString &id) {
    return [=](Growing &g) {
        auto message = assistant(id, QStringLiteral("click(2)"));
        message.recipient = API::ConversationMessageRecipient::fromString(QStringLiteral("bing_search"));
        g.add(message);
        g.state = State::receivingResponse;
    };
}

Step pluginCall(const QString &id) {
    return [=](Growing &g) {
        auto message = assistant(id, QStringLiteral("{\"city\": \"Oslo\"}"));
        message.recipient = API::ConversationMessageRecipient::fromString(QStringLiteral("weather.forecast"));
        g.add(message);
    };
}

Step install(const QString &ns, const QString &name) {
    return [=](Growing &g) {
        Plugin plugin;
        plugin.id = ns + QStringLiteral("-id");
        plugin.namespace_ = ns;
        plugin.nameForHuman = name;
        g.plugins.insert(ns, plugin);
    };
}

Step verdict(bool flagged) {
    return [=](Growing &g) {
        auto results = g.conversation.moderationResults.value_or(QList<API::ModerationResult>{});
        results.append(API::ModerationResult{g.leaf->content().id, flagged, !flagged});
        g.conversation.moderationResults = results;
    };
}

Step state(State state) {
    return [=](Growing &g) { g.state = state; };
}

// A reroll: the leaf moves up to the user message above it, and the new variant becomes its second
// child, off the root's first-child chain.
Step rerollTo(const QString &id, const QString &text, const QString &slug) {
    return [=](Growing &g) {
        while (g.leaf->content().author.role != Role::user)
            g.leaf = g.conversation.tree()->node(*g.leaf->parent());
        g.state = State::awaitingResponse;
        answer(id, text, slug)(g);
    };
}

// A typing indicator has a fresh id, group and date in every list; everything else must match.
QList<Message> comparable(QList<Message> messages) {
    for (Message &message : messages) {
        if (message.text() == Message::typingIndicator()) {
            message.id = message.groupId = QStringLiteral("indicator");
            message.date = Instant{0};
        }
    }
    return messages;
}

} // namespace

Q_DECLARE_METATYPE(Scenario)

class ConversationCoordinatorDerivationTest : public QObject {
    Q_OBJECT

private slots:
    void theKeptDerivationsEqualTheFullOnesAfterEveryStep_data() {
        QTest::addColumn<Scenario>("scenario");
        QTest::newRow("two replies growing, the model recorded on the way")
            << Scenario{{ask("Hi"), answer("a-1", "Hel"), grow("Hello", "qrm-4"),
                         grow("Hello there", "qrm-4"), state(State::ready), ask("More"), answer("a-2", "So"),
                         grow("So then"), state(State::erroredOut)}};
        QTest::newRow("a reply that drops its slug gives the earlier one back")
            << Scenario{{ask("Hi"), answer("a-1", "One", "qrm-4"), state(State::ready), ask("Again"),
                         answer("a-2", "Two", "qrm-5"), dropSlug(), grow("Two more"), state(State::ready)}};
        QTest::newRow("a click shows the result that follows it, also as that result changes")
            << Scenario{{ask("Find"), clickQuery("q-1"), searchResult("r-1", std::nullopt),
                         state(State::awaitingResponse), searchResult("r-1", "Harbour"),
                         answer("a-1", "Found"), grow("Found it"), state(State::ready)}};
        QTest::newRow("assistant runs share a group until a turn ends")
            << Scenario{{ask("Go"), answer("a-1", "One"), answer("a-2", "Two"), endTurn(),
                         answer("a-3", "Three"), grow("Three!"), state(State::ready)}};
        QTest::newRow("verdicts and plug-ins change messages above the end") << Scenario{
            {ask("Weather?"), pluginCall("c-1"), answer("a-1", "Sunny"), verdict(true), grow("Sunny, 20"),
             install("weather", "Weather"), grow("Sunny, 21"), state(State::ready), verdict(false)}};
        QTest::newRow("a reroll grows a variant beside the first reply")
            << Scenario{{ask("Hi"), answer("a-1", "Hello", "qrm-3.5"), state(State::ready),
                         rerollTo("a-2", "Hey", "qrm-4"), grow("Hey you", "qrm-4"), state(State::ready)}};
    }
    void theKeptDerivationsEqualTheFullOnesAfterEveryStep() {
        QFETCH(Scenario, scenario);
        Growing g;
        QVERIFY(g.messages().isEmpty()); // the root's system message is not listed
        for (qsizetype i = 0; i < scenario.steps.size(); ++i) {
            scenario.steps.at(i)(g);
            const MessageList kept = g.messages();
            QVERIFY2(comparable(kept.toList()) == comparable(g.rebuiltInFull()),
                     qPrintable(QString::number(i)));
            QVERIFY2(g.slug.slug(g.conversation) == g.conversation.latestModelSlug(),
                     qPrintable(QString::number(i)));
        }
    }

    // A reply growing at the end of a long conversation: each list shares everything above the reply
    // with the list before, also across the awaited reply's placeholder; a verdict on an earlier
    // message makes a new block.
    void aGrowingReplySharesTheMessagesAboveIt() {
        Growing g;
        for (int i = 0; i < 50; ++i) {
            ask(QStringLiteral("Question %1").arg(i))(g);
            answer(QStringLiteral("a-%1").arg(i), QStringLiteral("Answer %1").arg(i))(g);
        }
        state(State::ready)(g);
        MessageList previous = g.messages();
        QCOMPARE(previous.size(), 100);

        const QList<Step> steps{ask("Last"), answer("a-last", "W"), grow("Wo"), grow("Word"),
                                state(State::ready)};
        for (qsizetype i = 0; i < steps.size(); ++i) {
            steps.at(i)(g);
            const MessageList list = g.messages();
            // The question itself joins the block: the placeholder stands apart.
            QCOMPARE(list.sharesEarlierMessages(previous), i > 0);
            previous = list;
        }
        QCOMPARE(previous.last().text(), QStringLiteral("Word"));
        QCOMPARE(previous.size(), 102);

        g.conversation.moderationResults = QList<API::ModerationResult>{{QStringLiteral("a-3"), true, false}};
        const MessageList flagged = g.messages();
        QVERIFY(!flagged.sharesEarlierMessages(previous));
        QVERIFY(flagged.at(7).isFlagged);
        QCOMPARE(flagged, MessageList(comparable(g.rebuiltInFull())));
    }
};

VANTREL_TEST_CLASS(ConversationCoordinatorDerivationTest)
#include "ConversationCoordinatorDerivationTest.moc"
