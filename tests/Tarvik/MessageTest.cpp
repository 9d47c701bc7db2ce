// Display messages: roles and contents, citations, browsing status lines, plug-in contents, and the
// list adapter's groups, neighbours, filter and streaming overlay.
#include "Support/TestMain.h"
#include "Tarvik/MessageListAdapter.h"
#include "TreeFixtures.h"

#include <QTest>

using namespace Tarvik;
using namespace TarvikTest;
using API::ConversationMessage;
using Role = API::ConversationMessageAuthorRole;

namespace {

// Takes the message by value, so the caller's own copy keeps its recipient. The plug-in test
// relies on this to address one call to several recipients in turn.
ConversationMessage withRecipient(ConversationMessage m, const QString &recipient) {
    m.recipient = API::ConversationMessageRecipient::fromString(recipient);
    return m;
}

// The tool's name travels in the user field, and the id is the fixed "t". A test that puts such a
// message into a branch must give it an id of its own, as the adapter test does.
ConversationMessage tool(const QString &name, API::Content content) {
    ConversationMessage m = message(QStringLiteral("t"), Role::tool);
    m.user = API::ConversationMessageUser{name};
    m.content = std::move(content);
    return m;
}

// Without a url the citation has no metadata at all, which is how the tests reach the invalid
// reason and the "neither" case. The title is a constant "t" and appears in none of the expected
// links, which are labelled by number.
API::ConversationMessageMetadataCitation citation(qint64 start, qint64 end, std::optional<QString> url,
                                                  std::optional<QString> reason = std::nullopt) {
    API::ConversationMessageMetadataCitation c;
    c.startIx = start;
    c.endIx = end;
    if (url)
        c.metadata = API::ConversationMessageMetadataCitationMetadata{QStringLiteral("t"), *url, {}, {}};
    c.invalidReason = std::move(reason);
    return c;
}

// The id differs from the namespace, so a lookup that used the wrong one of the two would find
// nothing.
Plugin plugin(const QString &ns, const QString &name, std::optional<QUrl> logo = std::nullopt) {
    Plugin p;
    p.id = ns + QStringLiteral("-id");
    p.namespace_ = ns;
    p.nameForHuman = name;
    p.logoURL = std::move(logo);
    return p;
}

// Runs one message through the conversion with its own id as the group id and no moderation
// result. The neighbours are passed as pointers into the optionals, and these live until the call
// returns, even when made from a temporary.
Message build(const ConversationMessage &m, const std::optional<ConversationMessage> &previous = {},
              const std::optional<ConversationMessage> &next = {}, const PluginTable &plugins = {}) {
    return Message::fromWire(QStringLiteral("conv"), m.id, m, previous ? &*previous : nullptr,
                             next ? &*next : nullptr, nullptr, plugins);
}

// The browser's answer to a click, for use as the message that follows the command. A system error
// replaces only the content, so a failed answer can still carry a title and url, and the test can
// show that the failure takes precedence.
ConversationMessage citeAnswer(std::optional<QString> title, QString url, bool systemError = false) {
    ConversationMessage m = tool(QStringLiteral("browser"), API::TextContent::fromText({}));
    if (systemError)
        m.content = API::Content::SystemError{};
    m.metadata = API::ConversationMessageMetadata{};
    if (title) {
        // One entry is enough whatever number the command clicks: click(3) and click(2) are both
        // expected to name this page.
        m.metadata->citeMetadata = API::ConversationMessageMetadataCiteMetadata{
            QList<API::ConversationMessageMetadataCitationMetadata>{{*title, url, {}, {}}}};
    }
    return m;
}

} // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data fills the table for
// the slot it is named after, and the column names there must match the QFETCH names.
class MessageTest : public QObject {
    Q_OBJECT

private slots:
    // The wire role alone does not settle the displayed role: the recipient, the tool's name and
    // the kind of content count too. The rows vary one of these at a time where they can.
    void rolesAndContents_data() {
        QTest::addColumn<ConversationMessage>("wire");
        QTest::addColumn<Message::Role>("role");
        QTest::addColumn<Message::Content>("content");
        // Role here is the author's role on the wire, while Message::Role in the rows is the role
        // shown to the user.
        const auto code = [](Role role) {
            ConversationMessage m = message(QStringLiteral("c"), role);
            m.content = API::CodeContent(QStringLiteral("print(1)"));
            return m;
        };
        // Execution output written by the assistant instead of the tool. Addressed to python it
        // stays plain text under the code role, whereas the same kind of content from the python
        // tool is fenced and gets the result role.
        auto pythonOutput = assistant(QStringLiteral("x"));
        pythonOutput.content = API::ExecutionOutputContent(QStringLiteral("out"));

        // The content is a variant, so its alternative is compared along with the text: "hi" as
        // Markdown would fail this row.
        QTest::newRow("user text is plain")
            << user("u", "hi") << Message::Role::user << Message::Content(Message::PlainText{"hi"});
        QTest::newRow("system text is markdown") << message("s", Role::system, "x") << Message::Role::system
                                                 << Message::Content(Message::Markdown{"x"});
        QTest::newRow("code to python")
            << withRecipient(code(Role::assistant), "python") << Message::Role::quorlinCode
            << Message::Content(Message::Markdown{"```python\nprint(1)\n```"});
        QTest::newRow("output addressed to python")
            << withRecipient(pythonOutput, "python") << Message::Role::quorlinCode
            << Message::Content(Message::PlainText{"out"});
        QTest::newRow("python result")
            << tool("python", API::ExecutionOutputContent(QStringLiteral("42")))
            << Message::Role::quorlinResult << Message::Content(Message::Markdown{"```plaintext\n42\n```"});
        // Only execution output gets the plaintext fence; ordinary text from the same tool passes
        // through as Markdown.
        QTest::newRow("python text result")
            << tool("python", API::TextContent::fromText("t")) << Message::Role::quorlinResult
            << Message::Content(Message::Markdown{"t"});
        QTest::newRow("search result")
            << tool("bing_search", API::TextContent::fromText("r")) << Message::Role::browseResult
            << Message::Content(Message::Markdown{"r"});
        QTest::newRow("other tool") << tool("weather", API::TextContent::fromText("r"))
                                    << Message::Role::unknownTool << Message::Content(Message::Markdown{"r"});
        QTest::newRow("system error") << tool("x", API::Content::SystemError{}) << Message::Role::unknownTool
                                      << Message::Content(Message::PlainText{"System error"});
        // print(1) is no browsing command, so the parser keeps the source in Unknown and the role
        // is still that of a query.
        QTest::newRow("browser code")
            << withRecipient(code(Role::assistant), "browser") << Message::Role::browseQuery
            << Message::Content(BrowsingCommand(BrowsingCommand::Unknown{"print(1)"}));
        // The table passed by build is empty here, so the namespace "nowhere" cannot be found and
        // the message falls back to ordinary assistant text.
        QTest::newRow("unknown plug-in")
            << withRecipient(assistant("a", "call"), "nowhere.op") << Message::Role::assistant
            << Message::Content(Message::Markdown{"call"});
    }
    void rolesAndContents() {
        QFETCH(ConversationMessage, wire);
        QFETCH(Message::Role, role);
        QFETCH(Message::Content, content);
        const Message m = build(wire);
        QCOMPARE(m.role, role);
        // QCOMPARE has already returned from the slot if the role differed, so a failure here
        // concerns the content alone. The message prints the text that was actually built.
        QVERIFY2(m.content == content, qPrintable(m.text()));
    }

    void marksDateAndModel() {
        ConversationMessage m = assistant(QStringLiteral("a"), QStringLiteral("x"));
        // A message without a creation time gets the distant past instead of the current time, so
        // building it twice gives equal dates.
        QCOMPARE(build(m).date, Instant::distantPast());
        QVERIFY(build(m).canBeContinued);
        // The quarter second makes the later comparison fail if the time is cut to whole seconds
        // on the way.
        m.createTime = 1687219200.25;
        m.metadata = API::ConversationMessageMetadata{};
        m.metadata->finishDetails = API::ConversationMessageMetadataFinishDetails{
            API::ConversationMessageMetadataFinishDetailsType::stop};
        // The model name sits in the middle of the slug, so a test for an equal string or a prefix
        // would miss it. The uppercase name below shows that case matters and that an unmatched
        // slug falls back to qrm3_5.
        m.metadata->modelSlug = QStringLiteral("x-qrm-4-y");
        const API::ModerationResult flagged{"a", true, false};
        // The group id "g" differs from the message id "a" here, and the moderation result is
        // handed in directly. In the adapter test it is looked up by message id instead.
        const Message built = Message::fromWire("conv", "g", m, nullptr, nullptr, &flagged, {});
        QCOMPARE(built.date.unixSeconds(), 1687219200.25);
        QVERIFY(!built.canBeContinued);
        QCOMPARE(built.model, Message::ModelType::qrm4);
        QVERIFY(built.isFlagged && !built.isBlocked);
        QCOMPARE(modelType(QStringLiteral("QRM-4")), Message::ModelType::qrm3_5);
        QCOMPARE(built.debugDescription(), QStringLiteral("Message: [assistant] x"));
        // A message whose whole text is the character U+2B24 counts as null. The adapter's
        // placeholder for an awaited answer is expected to satisfy the same check.
        QVERIFY(Message("i", "c", Message::Role::assistant, Message::PlainText{QStringLiteral("\u2B24")},
                        Message::ModelType::qrm4)
                    .isNull());
        // Raw values are matched exactly: the capital letter in "Assistant" is enough to give no
        // role.
        QCOMPARE(roleFromRawValue(u"browseQuery"), std::optional(Message::Role::browseQuery));
        QVERIFY(!roleFromRawValue(u"Assistant"));
    }

    // Each message is a bracketed speaker line followed by its text. A blank line separates
    // messages and a single newline ends the prompt, while an empty list gives no text at all, not
    // even that newline.
    void prompt() {
        const QList<Message> messages{build(user("u", "Hi")), build(assistant("a", "Hello"))};
        QCOMPARE(asPrompt(messages), QStringLiteral("[User]\nHi\n\n[Vantrel]\nHello\n"));
        QCOMPARE(asPrompt({}), QString());
    }

    void citations_data() {
        QTest::addColumn<QList<API::ConversationMessageMetadataCitation>>("citations");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // Thirty different characters, so an offset that is wrong by one changes the result
        // visibly.
        const QString text30 = QStringLiteral("0123456789abcdefghijABCDEFGHIJ");
        // Ends are exclusive: 5 to 10 covers "56789" and 20 to 25 covers "ABCDE". Replacing the
        // first range adds 15 characters, so working from the front without correcting offsets
        // would hit the wrong text for the second. Working from the back avoids that, yet the
        // numbers still follow the list order.
        QTest::newRow("two, last first") << QList{citation(5, 10, "u1"), citation(20, 25, "u2")} << text30
                                         << "01234[tvk_citation:1](u1)abcdefghij[tvk_citation:2](u2)FGHIJ";
        // The end 99 becomes 30, the length of the text, so "IJ" is replaced.
        QTest::newRow("end clamped") << QList{citation(28, 99, "u")} << text30
                                     << "0123456789abcdefghijABCDEFGH[tvk_citation:1](u)";
        QTest::newRow("negative start clamped") << QList{citation(-5, 2, "u")} << "abcd"
                                                << "[tvk_citation:1](u)cd";
        // Both ends clamp to 0, which leaves an empty range. An empty range inserts no link, so
        // the text is unchanged.
        QTest::newRow("both negative") << QList{citation(-5, -1, "u")} << "abcd"
                                       << "abcd";
        // The start lies after the end; the citation is skipped and the ends are not swapped.
        QTest::newRow("reversed") << QList{citation(3, 1, "u")} << "abcd"
                                  << "abcd";
        // Here both ends clamp to 4, the length of "abcd", and the range is empty again.
        QTest::newRow("empty after clamping") << QList{citation(9, 12, "u")} << "abcd"
                                              << "abcd";
        // Offsets count what a reader sees as characters. The accented e takes two UTF-16 units,
        // so "x" is character 1 but unit 2; counting units would replace the accent and leave "x"
        // behind.
        QTest::newRow("graphemes") << QList{citation(1, 2, "u")} << QStringLiteral("e\u0301x\U0001F600")
                                   << QStringLiteral("e\u0301[tvk_citation:1](u)\U0001F600");
        // The characters are "a", the line break, "b" and "c", so 2 to 3 is "b". Counted in UTF-16
        // units it would be the line feed.
        QTest::newRow("CR LF is one character") << QList{citation(2, 3, "u")} << "a\r\nbc"
                                                << "a\r\n[tvk_citation:1](u)c";
        // When a citation has both a url and an invalid reason, the url is the one linked.
        QTest::newRow("metadata wins") << QList{citation(0, 1, "u", QStringLiteral("bad"))} << "ab"
                                       << "[tvk_citation:1](u)b";
        // Without a url the reason itself becomes the target, as a data link with the text
        // percent-encoded, so it can still be read by following the link.
        QTest::newRow("invalid reason") << QList{citation(0, 1, {}, QStringLiteral("bad source"))} << "ab"
                                        << "[tvk_citation:1](data:text/plain;charset=utf-8,bad%20source)b";
        // Letters outside ASCII stay readable, while the slash is encoded.
        QTest::newRow("reason in any script") << QList{citation(0, 1, {}, QStringLiteral("é/1"))} << "ab"
                                              << "[tvk_citation:1](data:text/plain;charset=utf-8,é%2F1)b";
        // With nothing to link to, the cited text stays in place and is not removed.
        QTest::newRow("neither") << QList{citation(0, 1, {})} << "ab"
                                 << "ab";
        // A space, a closing parenthesis or a line break would end the Markdown target early, so
        // these are encoded. The colon and slashes of the address are left as they are.
        QTest::newRow("url that would break the link")
            << QList{citation(0, 1, QStringLiteral("https://x/a b(c)\n"))} << "ab"
            << "[tvk_citation:1](https://x/a%20b%28c%29%0A)b";
    }
    void citations() {
        QFETCH(QList<API::ConversationMessageMetadataCitation>, citations);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(applyCitations(citations, text), expected);
    }

    // The message after the command affects only the click rows; the other commands are read from
    // their text alone. A command that fits no pattern is shown whole in a code block.
    void browsingCommands_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<std::optional<ConversationMessage>>("next");
        QTest::addColumn<QString>("line");
        const std::optional<ConversationMessage> none;
        QTest::newRow("search with recency")
            << R"(search("x", recency_days=2))" << none << R"(Searching: **"x"** in last 2 days)";
        QTest::newRow("search") << R"(search("x"))" << none << R"(Searching: **"x"**)";
        // The comma inside the quotes belongs to the prompt; cutting at the first comma would show
        // only "a. The two spaces before recency_days must be accepted as well.
        QTest::newRow("comma in prompt")
            << R"(search("a, b",  recency_days=3))" << none << R"(Searching: **"a, b"** in last 3 days)";
        // The pattern may match inside a longer word, so the "search(y)" in "research(y)" is
        // found.
        QTest::newRow("not anchored") << "research(y)" << none << "Searching: **y**";
        // The order in which commands are tried decides, not their order in the text: search wins
        // although click stands first.
        QTest::newRow("search before click") << "click(1)\nsearch(q)" << none << "Searching: **q**";
        QTest::newRow("back") << "back()" << none << "Going back to last page…";
        // back is recognised only with empty parentheses. scroll is the reverse: it needs an
        // argument, and "scroll()" ends up in a code block.
        QTest::newRow("back with argument") << "back(1)" << none << "```\nback(1)\n```";
        QTest::newRow("empty scroll") << "scroll()" << none << "```\nscroll()\n```";
        QTest::newRow("scroll") << "scroll(1)" << none << "Scrolling down…";
        // The name has to be followed directly by its parenthesis, so "quote_lines(" is not taken
        // for "quote(".
        QTest::newRow("quote_lines") << "quote_lines(1, 5)" << none << "```\nquote_lines(1, 5)\n```";
        QTest::newRow("quote") << "quote(1)" << none << "Reading content…";
        QTest::newRow("open url") << R"(open_url("https://example.com/a"))" << none
                                  << "Tapped on [provided link](https://example.com/a)…";
        // An address that does not parse drops the link but keeps the sentence.
        QTest::newRow("open invalid url") << R"(open_url("not a url"))" << none << "Tapped on provided link…";
        // While the page's answer has not arrived there is no title or url to show, so a neutral
        // line stands in.
        QTest::newRow("click without answer") << "click(3)" << none << "Tapping on a link…";
        // The answer has a title and a valid url, but the system error is checked ahead of them.
        QTest::newRow("click failed")
            << "click(3)" << std::optional(citeAnswer("T", "https://e.com", true)) << "Tap failed";
        QTest::newRow("click with page") << "click(3)" << std::optional(citeAnswer("Page", "https://e.com/p"))
                                         << "Tapping on [Page](https://e.com/p)…";
        // An empty title would leave a link with nothing to tap, so fixed words replace it.
        QTest::newRow("click with empty title")
            << "click(3)" << std::optional(citeAnswer("", "https://e.com/p"))
            << "Tapping on [a link](https://e.com/p)…";
        // The url is unusable but the title is not, so the title is quoted without a link.
        QTest::newRow("click with bad url")
            << "click(3)" << std::optional(citeAnswer("Page", "a b")) << "Tapping on \"Page\"…";
        // Brackets in the title are escaped so that it cannot end the link text and supply a
        // target of its own. Its parentheses may stay, since they have no meaning there, but those
        // in the url are encoded.
        QTest::newRow("click title escaped")
            << "click(3)" << std::optional(citeAnswer("a](javascript:x)[", "https://e.com/p(1)"))
            << R"(Tapping on [a\](javascript:x)\[](https://e.com/p%281%29)…)";
    }
    void browsingCommands() {
        QFETCH(QString, command);
        QFETCH(std::optional<ConversationMessage>, next);
        QFETCH(QString, line);
        QCOMPARE(BrowsingCommand::parse(command, next ? &*next : nullptr).text(), line);
    }

    // Checks the parsed fields, which the display line cannot fully show: the prompt keeps its
    // quotation marks and the recency stays text instead of becoming a number.
    void searchPayload() {
        const auto parsed = BrowsingCommand::parse(QStringLiteral(R"(search("x", recency_days=2))"), nullptr);
        QVERIFY(parsed ==
                BrowsingCommand(BrowsingCommand::Search{QStringLiteral("\"x\""), QStringLiteral("2")}));
    }

    void pluginContents() {
        // Two plug-ins share the namespace "weather". The first in the list keeps the entry, so
        // the order of the list matters.
        const PluginTable plugins = pluginTable({plugin("weather", "Weather", QUrl("https://w/logo.png")),
                                                 plugin("weather", "Second"), plugin("maps", "Maps")});
        QCOMPARE(plugins.value("weather").nameForHuman, QStringLiteral("Weather"));

        auto call = assistant(QStringLiteral("a"));
        // The arguments arrive in two parts and are joined with nothing between them; a separator
        // would alter the JSON expected below.
        call.content = API::TextContent(QStringList{"{\"city\":", "\"Oslo\"}"});
        // The namespace is the part before the dot: "weather.get" gives "weather". A recipient
        // without a dot is taken whole, and a leading dot is skipped, so ".maps.x" gives "maps".
        // The role stays assistant whether or not a plug-in is found.
        const struct {
            const char *recipient;
            bool isCall;
        } cases[] = {
            {"weather.get", true}, {"weather", true}, {".maps.x", true}, {"other.get", false}, {"", false}};
        for (const auto &c : cases) {
            const Message m = build(withRecipient(call, QString::fromLatin1(c.recipient)), {}, {}, plugins);
            const bool isCall = std::holds_alternative<PluginCommand>(m.content);
            QVERIFY2(isCall == c.isCall, c.recipient);
            QCOMPARE(m.role, Message::Role::assistant);
        }
        const Message called = build(withRecipient(call, "weather.get"), {}, {}, plugins);
        QCOMPARE(std::get<PluginCommand>(called.content),
                 (PluginCommand{QStringLiteral("Weather"), QStringLiteral("{\"city\":\"Oslo\"}")}));

        auto answer = tool(QStringLiteral("weather.get"), API::TextContent::fromText("{}"));
        answer.metadata = API::ConversationMessageMetadata{};
        answer.metadata->invokedPlugin =
            API::ConversationMessageMetadataInvokedPlugin{QStringLiteral("weather")};
        // The citation covers the "S" of "Sunny", which makes it visible whether citations were
        // applied.
        auto reply = assistant(QStringLiteral("r"), QStringLiteral("Sunny"));
        reply.metadata = API::ConversationMessageMetadata{};
        reply.metadata->citations = QList{citation(0, 1, "u")};
        QCOMPARE(build(answer, {}, {}, plugins).role, Message::Role::unknownTool);
        // The reply is recognised as plug-in output through the message before it, whose invoked
        // plug-in is looked up in the table. Its text stays "Sunny", without the citation link.
        QVERIFY(build(reply, answer, {}, plugins).content ==
                Message::Content(PluginOutput{"Weather", QUrl("https://w/logo.png"), "Sunny"}));
        // With an empty table the same pair falls back to ordinary Markdown, and now the citation
        // is applied.
        QVERIFY(build(reply, answer, {}, {}).content ==
                Message::Content(Message::Markdown{"[tvk_citation:1](u)unny"}));
        // The logo takes part in equality, so the comparison above really checks it.
        QVERIFY(!(PluginOutput{"W", std::nullopt, "x"} == PluginOutput{"W", QUrl("https://l"), "x"}));
    }

    // The adapter over a branch: system root (hidden), user, assistant run with a search result,
    // closed by end_turn, then a second assistant message.
    void adapterGroupsNeighboursAndFilter() {
        auto a1 = withRecipient(assistant(QStringLiteral("a1")), "browser");
        a1.content = API::CodeContent(QStringLiteral("click(2)"));
        auto t1 = citeAnswer(QStringLiteral("Page"), QStringLiteral("https://e.com/p"));
        // The tool's name is changed so that the answer gets the search result role, which the
        // list hides.
        t1.user = API::ConversationMessageUser{QStringLiteral("bing_search")};
        t1.id = QStringLiteral("t1");
        auto a2 = assistant(QStringLiteral("a2"), QStringLiteral("answer"));
        // The end of the turn closes the group, so the next assistant message starts a new one
        // even though no user message comes between.
        a2.endTurn = true;
        auto a3 = assistant(QStringLiteral("a3"), QStringLiteral("more"));
        auto u1 = user(QStringLiteral("u1"), QStringLiteral("q"));

        auto root = node(QStringLiteral("root"), message("sys", Role::system));
        auto tree = Tree::make(root);
        TreeNodePtr parent = root;
        // Builds a single chain and leaves parent at the deepest node, from which the path is
        // read. Node ids carry a suffix, so the expected lists would not match if node ids were
        // used in place of message ids.
        for (const auto &m : {u1, a1, t1, a2, a3}) {
            auto child = node(m.id + QStringLiteral("-node"), m);
            parent->add(child);
            parent = child;
        }
        Conversation conversation(QStringLiteral("conv"), ConversationConfig::defaultConfig(), tree);
        // "u1" has two results that disagree, so merging them or taking the last would show as
        // blocked. "nobody" matches no message in the branch.
        conversation.moderationResults =
            QList<API::ModerationResult>{{"u1", true, false}, {"u1", false, true}, {"nobody", true, true}};

        MessageListAdapter adapter;
        const auto path = adapter.pathMessages(parent);
        QStringList groups;
        for (const auto &e : path)
            groups.append(e.groupId);
        // The path runs from the root to the leaf and still contains the hidden messages. A group
        // takes the id of its first message, so a1, t1 and a2 share "a1".
        QCOMPARE(groups, (QStringList{"sys", "u1", "a1", "a1", "a1", "a3"}));

        const QList<Message> list = adapter.messages(path, conversation, {});
        QStringList listed;
        for (const auto &m : list)
            listed.append(m.id);
        QCOMPARE(listed, (QStringList{"u1", "a1", "a2", "a3"})); // system root and search result hidden
        QVERIFY(list.at(0).isFlagged && !list.at(0).isBlocked);  // first result for the id only
        // The hidden tool answer still names the clicked page.
        QCOMPARE(list.at(1).text(), QStringLiteral("Tapping on [Page](https://e.com/p)…"));
        QCOMPARE(list.at(1).conversationId, QStringLiteral("conv"));

        // Only the last message changes while a response comes in: it is incomplete and cannot be
        // continued until the stream ends.
        const auto receiving = adapter.applyStreamingState(
            list, conversation, MessageListAdapter::StreamingState::receivingResponse, {});
        QVERIFY(!receiving.last().isComplete && !receiving.last().canBeContinued);
        QVERIFY(receiving.first().isComplete);
        // Receiving with an empty list adds nothing, unlike awaiting, which adds a placeholder.
        QVERIFY(adapter
                    .applyStreamingState({}, conversation,
                                         MessageListAdapter::StreamingState::receivingResponse, {})
                    .isEmpty());
        QCOMPARE(
            adapter.applyStreamingState(list, conversation, MessageListAdapter::StreamingState::ready, {}),
            list);
    }

    // A conversation with no messages to show still needs something on screen while the answer is
    // awaited, so the overlay supplies one null message. The slug passed with the call sets its
    // model.
    void adapterOnNewConversation() {
        Conversation conversation(QStringLiteral("new"), ConversationConfig::defaultConfig());
        MessageListAdapter adapter;
        const auto path = adapter.pathMessages(conversation.currentLeafNode());
        const auto list = adapter.messages(path, conversation, {});
        QVERIFY(list.isEmpty());
        const auto first = adapter.applyStreamingState(list, conversation,
                                                       MessageListAdapter::StreamingState::awaitingResponse,
                                                       QStringLiteral("qrm-4-x"));
        const auto second = adapter.applyStreamingState(list, conversation,
                                                        MessageListAdapter::StreamingState::awaitingResponse,
                                                        QStringLiteral("qrm-3"));
        QCOMPARE(first.size(), 1);
        QVERIFY(first.first().isNull());
        // The placeholder forms a group of its own, with its own id as the group id.
        QCOMPARE(first.first().groupId, first.first().id);
        QCOMPARE(first.first().model, Message::ModelType::qrm4);
        QCOMPARE(second.first().model, Message::ModelType::qrm3_5);
        // Each call makes a fresh id, so two placeholders built from the same list are never taken
        // for the same message.
        QVERIFY(first.first().id != second.first().id);

        // A leaf whose tree is gone: a path of the leaf alone.
        auto leaf = node(QStringLiteral("leaf"), user("u"));
        {
            // The tree and its root are held only inside this block, while the leaf is also held
            // outside it. The path is then read from a leaf that can no longer reach its parent.
            auto tree = Tree::make(node(QStringLiteral("r")));
            tree->rootNode()->add(leaf);
        }
        QCOMPARE(adapter.pathMessages(leaf).size(), 1);
    }
};

// Because the class with Q_OBJECT is defined in a source file, its moc file has to be included
// here, after the definition.
VANTREL_TEST_CLASS(MessageTest)
#include "MessageTest.moc"
