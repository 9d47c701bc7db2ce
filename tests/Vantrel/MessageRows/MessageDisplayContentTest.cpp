// What a message shows and gives: the display content per content kind and state, the display text
// (the history preview and a drag) and the copied text, with the blocked notice winning over every
// kind, the plug-in call block that no text inside it can break out of, and citation links drawn as
// circled numbers.
#include "Vantrel/UI/MessageRows/MessageDisplayContent.h"
#include "Support/TestMain.h"
#include "TVKMarkdown/MarkdownCompiler.h"
#include "Vantrel/UI/MessageRows/CitationImageProvider.h"
#include "Vantrel/UI/MessageRows/CitationLinks.h"

#include <QGuiApplication>

using namespace Vantrel;
using Kind = TVKMarkdown::MarkdownContent::Kind;
using Tarvik::Message;

namespace {

// The mark put after text that is still arriving. Alone it is also the typing placeholder.
const QString dot = QStringLiteral("\u2B24");
// The wording is compared exactly, so a change to the notice in the code has to be made here as
// well.
const QString notice = QStringLiteral("Contents may violate our content policy");

// Builds an assistant message in which only the content, completeness and blocked state vary, so a
// difference between two rows of a table comes from one of these three.
Message message(Message::Content content, bool complete, bool blocked) {
    Message m(QStringLiteral("m"), QStringLiteral("c"), QStringLiteral("g"), Message::Role::assistant,
              std::move(content), Tarvik::Instant::now(), complete, blocked, false, false,
              Message::ModelType::qrm4);
    return m;
}

Message::Content browsingSearch() {
    return Tarvik::BrowsingCommand(Tarvik::BrowsingCommand::Search{QStringLiteral("\"rain in Lisbon\""), {}});
}

// The plug-in's name is fixed and the text is free, so a table can put anything into the call.
Message::Content pluginCall(QString text) {
    return Tarvik::PluginCommand{QStringLiteral("Weather Desk"), std::move(text)};
}

Message::Content pluginOutput() {
    return Tarvik::PluginOutput{QStringLiteral("Weather Desk"),
                                QUrl(QStringLiteral("https://example.org/logo.png")),
                                QStringLiteral("**Sunny**, 24 degrees")};
}

// Runs the real Markdown compiler. The tests that use it check what a reader would get from the
// text, and not merely how the source string looks.
QList<TVKMarkdown::MarkdownItem> compiled(const QString &markdown,
                                          const QList<TVKMarkdown::CustomLinkParser> &parsers = {},
                                          const TVKMarkdown::MarkdownOptions &options = {}) {
    return TVKMarkdown::MarkdownCompiler(parsers).result(markdown, options).items();
}

// The runs of a compiled one-paragraph text that carry an inline image.
QList<TVKMarkdown::TextRun> imageRuns(const QList<TVKMarkdown::MarkdownItem> &items) {
    QList<TVKMarkdown::TextRun> found;
    for (const auto &item : items)
        if (const auto *text = item.text())
            for (const auto &run : text->runs())
                if (run.attributes->inlineImage)
                    found << run;
    return found;
}

} // namespace

// The tests are tables of inputs with their expected results. The first half covers text taken
// from whole messages and plug-in calls; the second half follows a citation from its marker
// through the compiled run to the drawn image.
class MessageDisplayContentTest : public QObject {
    Q_OBJECT

private slots:
    void displayContentPerKindAndState_data() {
        QTest::addColumn<Message::Content>("content");
        QTest::addColumn<bool>("complete");
        QTest::addColumn<bool>("blocked");
        QTest::addColumn<bool>("plain");
        QTest::addColumn<QString>("shown");

        const Message::Content plain = Message::PlainText{QStringLiteral("Hello")};
        const Message::Content markdown = Message::Markdown{QStringLiteral("Hello")};
        // The expected line is taken from the command itself, so this test fixes when that line is
        // shown and leaves its wording to the command.
        const QString searchLine = std::get<Tarvik::BrowsingCommand>(browsingSearch()).text();
        const QString call =
            QStringLiteral("Using Weather Desk\u2026\n\n```plaintext\n{\"city\": \"Lisbon\"}\n```");

        QTest::newRow("plain, complete") << plain << true << false << true << "Hello";
        // Streaming adds the dot directly after the text, with no space between. The typing
        // placeholder further down is the same rule applied to an empty text.
        QTest::newRow("plain, streaming") << plain << false << false << true << "Hello" + dot;
        QTest::newRow("plain, blocked") << plain << true << true << true << notice;
        QTest::newRow("markdown, complete") << markdown << true << false << false << "Hello";
        QTest::newRow("markdown, streaming") << markdown << false << false << false << "Hello" + dot;
        // Being blocked wins over streaming: the notice stands alone without the dot. The kind
        // still follows the content, so a blocked Markdown message stays Markdown and a plain one
        // stays plain.
        QTest::newRow("markdown, blocked while streaming") << markdown << false << true << false << notice;
        QTest::newRow("typing placeholder")
            << Message::Content(Message::PlainText{QString()}) << false << false << true << dot;
        // While the search runs only the dot is shown, as plain text. The command's line appears,
        // as Markdown, once the message is complete.
        QTest::newRow("browsing, running") << browsingSearch() << false << false << true << dot;
        QTest::newRow("browsing, done") << browsingSearch() << true << false << false << searchLine;
        QTest::newRow("browsing, blocked") << browsingSearch() << true << true << false << notice;
        // A plug-in call shows the same block while streaming as when complete, without the dot
        // that other text gets.
        QTest::newRow("plug-in call, streaming")
            << pluginCall(QStringLiteral("{\"city\": \"Lisbon\"}")) << false << false << false << call;
        QTest::newRow("plug-in call, complete")
            << pluginCall(QStringLiteral("{\"city\": \"Lisbon\"}")) << true << false << false << call;
        QTest::newRow("plug-in output")
            << pluginOutput() << true << false << false << "**Sunny**, 24 degrees";
        // A blocked plug-in call or answer must not show (nor go into a shared image) what was blocked.
        QTest::newRow("plug-in call, blocked")
            << pluginCall(QStringLiteral("secret")) << true << true << false << notice;
        QTest::newRow("plug-in output, blocked") << pluginOutput() << true << true << false << notice;
    }
    void displayContentPerKindAndState() {
        QFETCH(Message::Content, content);
        QFETCH(bool, complete);
        QFETCH(bool, blocked);
        QFETCH(bool, plain);
        QFETCH(QString, shown);
        const auto result = MessageDisplay::displayContent(message(content, complete, blocked));
        QCOMPARE(result.text, shown);
        QCOMPARE(result.kind, plain ? Kind::PlainText : Kind::Markdown);
    }

    void displayAndCopiedTextPerState_data() {
        QTest::addColumn<Message::Content>("content");
        QTest::addColumn<bool>("complete");
        QTest::addColumn<bool>("blocked");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("copied");

        const Message::Content markdown = Message::Markdown{QStringLiteral("Hello")};
        QTest::newRow("complete") << markdown << true << false << "Hello"
                                  << "Hello";
        // The dot belongs to the display only and must not end up in the copied text.
        QTest::newRow("streaming") << markdown << false << false << "Hello" + dot << "Hello";
        QTest::newRow("blocked markdown") << markdown << true << true << notice << notice;
        QTest::newRow("blocked plug-in call")
            << pluginCall(QStringLiteral("secret")) << true << true << notice << notice;
        QTest::newRow("blocked plug-in output") << pluginOutput() << true << true << notice << notice;
        // Both texts give the bare call text. The "Using" line and the code fence belong to
        // displayContent alone.
        QTest::newRow("plug-in call") << pluginCall(QStringLiteral("{}")) << true << false << "{}"
                                      << "{}";
    }
    void displayAndCopiedTextPerState() {
        QFETCH(Message::Content, content);
        QFETCH(bool, complete);
        QFETCH(bool, blocked);
        QFETCH(QString, display);
        QFETCH(QString, copied);
        const Message m = message(content, complete, blocked);
        QCOMPARE(MessageDisplay::displayText(m), display);
        QCOMPARE(MessageDisplay::copiedText(m), copied);
    }

    // Whatever backticks the call's text holds, the whole text stays one plain-text code block: none
    // of it is read as Markdown (no image fetched, no link).
    void pluginCallTextNeverLeavesItsCodeBlock_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("fence");
        // The fence is three backticks, or one more than the longest run inside the text if that
        // is longer: a run of three gives four, and a run of five gives six.
        QTest::newRow("no backticks") << "{\"q\": 1}"
                                      << "```";
        QTest::newRow("a fence inside") << "a\n```\n![x](https://example.org/x.png)\n[y](https://e.org)"
                                        << "````";
        QTest::newRow("a longer fence inside") << "`````\n**bold**"
                                               << "``````";
        // The longest run here is two, so the usual three backticks are enough.
        QTest::newRow("inline backticks") << "use `x` and ``y``"
                                          << "```";
        // A run at the very end of the text counts as well, although the closing fence starts on a
        // line of its own.
        QTest::newRow("ends in backticks") << "tail ```"
                                           << "````";
    }
    void pluginCallTextNeverLeavesItsCodeBlock() {
        QFETCH(QString, text);
        QFETCH(QString, fence);
        const QString block = MessageDisplay::pluginCallBlock(QStringLiteral("Weather Desk"), text);
        // The newline before the fence pins its exact length: a longer fence would have a backtick
        // where the newline must be.
        QVERIFY(block.endsWith(u'\n' + fence));
        QVERIFY(!block.endsWith(u'`' + fence));

        const auto items = compiled(block);
        // Exactly two items, the "Using" line and the code. Text that escaped the block would add
        // further items or shorten the code compared below.
        QCOMPARE(items.size(), 2);
        QCOMPARE(items.at(0).text()->plainText(), QStringLiteral("Using Weather Desk\u2026"));
        const auto *code = std::get_if<TVKMarkdown::MarkdownCode>(&items.at(1).value);
        QVERIFY(code);
        // The code must come back unchanged, including its own backticks and without an added line
        // break at the end.
        QCOMPARE(code->code, text);
        QCOMPARE(code->language, QStringLiteral("plaintext"));
    }

    // A plug-in's name is shown as written: no emphasis, link, image or HTML made from it.
    void pluginNameIsShownAsWritten_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("image") << "![logo](https://example.org/x.png)";
        QTest::newRow("link and emphasis") << "*Best* [tool](https://e.org) <b>x</b> `c`";
        // The line break has to become a space, giving "Maps # Big". Left as it is, it would put
        // the # at the start of a line, where it begins a heading.
        QTest::newRow("line break and heading") << "Maps\n# Big";
        // The backslash and the entity must both appear literally: the reader sees &amp; and not a
        // bare ampersand.
        QTest::newRow("escapes and entities") << "a\\*b &amp; 1. 2) _x_";
    }
    void pluginNameIsShownAsWritten() {
        QFETCH(QString, name);
        const auto items = compiled(MessageDisplay::pluginCallBlock(name, QStringLiteral("x")));
        // A name that opened a heading or a new paragraph would raise the count above two.
        QCOMPARE(items.size(), 2);
        const TVKMarkdown::StyledText *line = items.at(0).text();
        QVERIFY(line);
        // Markup that took effect would lose its marker characters from the plain text, so this
        // comparison catches it. The loop below covers the styling and links that plain text
        // cannot show.
        QCOMPARE(line->plainText(),
                 QStringLiteral("Using ") + QString(name).replace(u'\n', u' ') + u'\u2026');
        for (const auto &run : line->runs()) {
            QVERIFY(!run.attributes->link);
            // A run without a font of its own has no weight or slant to check, so only runs that
            // set one are tested.
            QVERIFY(!run.attributes->font || run.attributes->font->weight == QFont::Normal);
            QVERIFY(!run.attributes->font || !run.attributes->font->italic);
        }
    }

    void citationMarkers_data() {
        QTest::addColumn<QString>("linkText");
        QTest::addColumn<QString>("number");
        QTest::newRow("alone") << "tvk_citation:12"
                               << "12";
        // The number ends at the first character that is not a digit, so the 4 after the comma is
        // not taken.
        QTest::newRow("within words") << "see tvk_citation:3, p. 4"
                                      << "3";
        QTest::newRow("the first of two") << "tvk_citation:7 tvk_citation:8"
                                          << "7";
        QTest::newRow("longest digit run") << "tvk_citation:120x"
                                           << "120";
        // Digits of another script are accepted and kept as written, not turned into ASCII digits.
        QTest::newRow("other script's digits")
            << QStringLiteral("tvk_citation:\u0661\u0662") << QStringLiteral("\u0661\u0662");
        // A marker without digits is no citation at all. The tables write this as an empty number,
        // which the test reads as no result.
        QTest::newRow("no digits") << "tvk_citation:"
                                   << "";
        QTest::newRow("no marker") << "source 12"
                                   << "";
    }
    void citationMarkers() {
        QFETCH(QString, linkText);
        QFETCH(QString, number);
        const auto citation = CitationLinks::parse(linkText, QStringLiteral("https://example.org/a"));
        QCOMPARE(citation.has_value(), !number.isEmpty());
        if (citation)
            QCOMPARE(citation->number, number);
    }

    // The symbol a citation is drawn with, whether an image exists for it, and the link it keeps: a
    // data: destination (an unresolved citation carrying its reason) gets the exclamation mark and no
    // link, so no data: URL is ever opened from a reply.
    void citationSymbolImageAndLink_data() {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<bool>("hasImage");
        QTest::addColumn<QUrl>("link");
        const QUrl page(QStringLiteral("https://example.org/page"));
        QTest::newRow("web page") << "[tvk_citation:12](https://example.org/page)"
                                  << "12.circle.fill" << true << page;
        // Images exist for the numbers 0 to 50. Number 51 remains a citation with its label and
        // link, but gets no image source.
        QTest::newRow("zero") << "[tvk_citation:0](https://example.org/page)"
                              << "0.circle.fill" << true << page;
        QTest::newRow("fifty") << "[tvk_citation:50](https://example.org/page)"
                               << "50.circle.fill" << true << page;
        QTest::newRow("above fifty") << "[tvk_citation:51](https://example.org/page)"
                                     << "51.circle.fill" << false << page;
        // The number is matched as text: 07 is not treated as 7, so it has no image even though
        // its value lies in the range.
        QTest::newRow("leading zero") << "[tvk_citation:07](https://example.org/page)"
                                      << "07.circle.fill" << false << page;
        // The symbol changes but the label does not, so this citation is still read as 2.
        QTest::newRow("data") << "[tvk_citation:2](data:text/plain;charset=utf-8,Not%20Found)"
                              << "exclamationmark.circle.fill" << true << QUrl();
        // URL schemes ignore letter case, so a capitalised DATA: must lose its link in the same
        // way.
        QTest::newRow("data, any letter case") << "[tvk_citation:2](DATA:text/plain,x)"
                                               << "exclamationmark.circle.fill" << true << QUrl();
        // An empty destination is not treated as a data: one: the citation keeps its numbered
        // symbol and simply has no link.
        QTest::newRow("no destination") << "[tvk_citation:4]()"
                                        << "4.circle.fill" << true << QUrl();
    }
    void citationSymbolImageAndLink() {
        QFETCH(QString, markdown);
        QFETCH(QString, symbol);
        QFETCH(bool, hasImage);
        QFETCH(QUrl, link);
        TVKMarkdown::MarkdownOptions options;
        // Given in the options, this colour comes back in the image address as ff123456, with the
        // alpha first.
        options.textColor = QColor(0x12, 0x34, 0x56);
        // The citation stands between ordinary words, so finding a single image run also shows
        // that the text around it was left alone.
        const auto runs = imageRuns(
            compiled(QStringLiteral("Cited ") + markdown + u'.', CitationLinks::parsers(), options));
        QCOMPARE(runs.size(), 1);
        // The whole link text became one object character, read by its number.
        QCOMPARE(runs.first().text, QStringLiteral("\uFFFC"));
        const auto &image = *runs.first().attributes->inlineImage;
        const QString number = markdown.section(u':', 1).section(u']', 0, 0);
        QCOMPARE(image.accessibilityLabel, number);
        QCOMPARE(image.source.isEmpty(), !hasImage);
        if (hasImage)
            QCOMPARE(image.source, QUrl(QStringLiteral("image://citations/ff123456/") + symbol));
        // A run without a link is compared as an empty QUrl, which is how the table writes no
        // link.
        QCOMPARE(runs.first().attributes->link.value_or(QUrl()), link);
    }

    // The citation parsers are present but find no marker, so the link must come out as the
    // compiler alone would make it: no image, its own text and its destination.
    void linksWithoutAMarkerKeepTheCompilersStyling() {
        const auto items =
            compiled(QStringLiteral("[a source](https://example.org/a)"), CitationLinks::parsers());
        QVERIFY(imageRuns(items).isEmpty());
        QCOMPARE(items.size(), 1);
        QCOMPARE(items.first().text()->plainText(), QStringLiteral("a source"));
        QCOMPARE(items.first().text()->runs().first().attributes->link,
                 QUrl(QStringLiteral("https://example.org/a")));
    }

    void citationWithoutATextColourIsDrawnInTheLabelColour() {
        const auto runs = imageRuns(compiled(QStringLiteral("[tvk_citation:3](https://example.org)"),
                                             CitationLinks::parsers(), TVKMarkdown::MarkdownOptions{}));
        QCOMPARE(runs.size(), 1);
        // With no text colour in the options the address carries ff000000, opaque black.
        QCOMPARE(runs.first().attributes->inlineImage->source,
                 QUrl(QStringLiteral("image://citations/ff000000/3.circle.fill")));
    }

    // The provider draws a disc in the colour with the glyph cut out, at the requested height or 64
    // pixels, and nothing for ids it does not know.
    void imageProviderDrawsTheDiscInItsColour_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QSize>("requested");
        QTest::addColumn<int>("side");
        QTest::newRow("number") << "ff123456/12.circle.fill" << QSize() << 64;
        QTest::newRow("requested height") << "ff123456/7.circle.fill" << QSize(30, 30) << 30;
        QTest::newRow("exclamation mark") << "ff123456/exclamationmark.circle.fill" << QSize() << 64;
        // A side of 0 stands for no image. It is expected for a number out of range, an unknown
        // symbol, and a colour that is absent or cannot be read.
        QTest::newRow("above fifty") << "ff123456/51.circle.fill" << QSize() << 0;
        QTest::newRow("unknown symbol") << "ff123456/trash" << QSize() << 0;
        QTest::newRow("no colour") << "12.circle.fill" << QSize() << 0;
        QTest::newRow("bad colour") << "zz123456/12.circle.fill" << QSize() << 0;
    }
    void imageProviderDrawsTheDiscInItsColour() {
        QFETCH(QString, id);
        QFETCH(QSize, requested);
        QFETCH(int, side);
        CitationImageProvider provider;
        QSize size;
        const QImage image = provider.requestImage(id, &size, requested);
        QCOMPARE(image.width(), side);
        // A null image has no pixels to sample, so the checks below apply only to ids that were
        // drawn.
        if (side == 0)
            return;
        QCOMPARE(size, QSize(side, side));
        // Samples the disc just inside its left edge at mid-height, where the glyph does not
        // reach: (9, 32) for a side of 64 and (4, 15) for 30. The corner checked next lies outside
        // the disc and must be fully transparent.
        QCOMPARE(image.pixelColor(side / 8 + 1, side / 2), QColor(0x12, 0x34, 0x56));
        QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
        // The glyph is cut out: some pixels inside the disc let the background through.
        int cut = 0;
        // Scans the middle half of the centre row, x from 16 to 47 for a side of 64. Pixels less
        // than half opaque count as cut, so smoothed glyph edges don't have to reach full
        // transparency.
        for (int x = side / 4; x < side * 3 / 4; ++x)
            cut += image.pixelColor(x, side / 2).alpha() < 128 ? 1 : 0;
        QVERIFY(cut > 0);
    }
};

VANTREL_GUI_TEST_CLASS(MessageDisplayContentTest)
#include "MessageDisplayContentTest.moc"
