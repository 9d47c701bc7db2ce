/*
 * Compiles Markdown and compares the items with written expectations, with the tree cmark-gfm
 * builds for the same text, and with the behaviour required at the size caps. compile() runs text
 * through a fresh compiler; small helpers then reduce the items to strings or to the attributes at
 * one position. expectedTraits() parses the text a second time and works out styles from the tree,
 * which gives a result independent of the compiler's styling. Qt Test runs a test once for each
 * row its _data method adds, so new cases usually need just a row.
 */
#include "Support/TestMain.h"

#include "TVKMarkdown/MarkdownCompiler.h"
#include "TVKMarkdown/MarkdownDocument.h"
#include "TVKMarkdown/ParserMemory.h"
#include "TVKMarkdown/StreamingMarkdownCompiler.h"
#include "TVKMarkdown/TextDirection.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

#include <cmark-gfm.h>

#include <algorithm>
#include <cstring>
#include <vector>

using namespace TVKMarkdown;

namespace {

// One line per item: the kind and its content, so a table of cases reads like the rendered reply.
QString describe(const MarkdownItems &items) {
    // A language or title that is absent prints as "-", which keeps it apart from an empty one.
    QStringList lines;
    for (const auto &item : items) {
        if (const auto *text = std::get_if<StyledText>(&item.value))
            lines << QStringLiteral("text:") + text->plainText();
        else if (const auto *table = std::get_if<MarkdownTable>(&item.value))
            lines << QStringLiteral("table:") + commaSeparatedText(*table);
        else if (const auto *code = std::get_if<MarkdownCode>(&item.value))
            lines << QStringLiteral("code(%1):%2")
                         .arg(code->language.value_or(QStringLiteral("-")), code->code);
        else if (const auto *image = std::get_if<MarkdownImage>(&item.value))
            lines << QStringLiteral("image:%1|%2")
                         .arg(image->url.toString(QUrl::FullyEncoded),
                              image->title.value_or(QStringLiteral("-")));
    }
    // The separator keeps item borders apart from line breaks inside an item: "text:Para ||
    // code(java):code". No items give an empty string, which is what the rows for dropped images
    // expect.
    return lines.join(QStringLiteral(" || "));
}

MarkdownItems compile(const QString &markdown, const MarkdownOptions &options = {},
                      QList<CustomLinkParser> parsers = {}) {
    // A new compiler for each call, so nothing carries over from one case to the next.
    return MarkdownCompiler(std::move(parsers)).result(markdown, options).items();
}

// Returns a reference into the items it is given. With a temporary from compile(), the caller has
// to copy the text or finish with it in the same expression. Anything other than exactly one text
// item gives an empty text.
const StyledText &onlyText(const MarkdownItems &items) {
    // Static, because the reference returned must outlive the call.
    static const StyledText none;
    return items.size() == 1 && items.first().isText() ? *items.first().text() : none;
}

// The attributes of the run holding the character at position in the text.
TextAttributes attributesAt(const StyledText &text, qsizetype position) {
    // Walks the runs and takes each passed run's length off the position. With runs of 3 and 5
    // characters, position 4 becomes 1 in the second run.
    for (const auto &run : text.runs()) {
        if (position < run.text.size())
            return *run.attributes;
        position -= run.text.size();
    }
    // Past the end there are no attributes to give, so a default set comes back, without a font or
    // paragraph style. A negative position, as a failed indexOf() gives, lands in the first run
    // instead.
    return {};
}

QString traitsOf(bool italic, bool bold, bool struck, bool code, const std::optional<QUrl> &link) {
    return QStringLiteral("(%1%2%3%4%5)")
        .arg(italic ? QStringLiteral("i") : QString(), bold ? QStringLiteral("b") : QString(),
             struck ? QStringLiteral("s") : QString(), code ? QStringLiteral("c") : QString(),
             link ? QStringLiteral("@") + link->toString() : QString());
}

// Every character of a one-paragraph (or heading) reply with the traits its ancestors in the
// parser's tree give it.
void expectedTraits(const QString &markdown, QString *out) {
    // Owns the tree; the iterator and the nodes below point into it.
    const detail::DocumentPtr document = detail::parseMarkdown(markdown.toUtf8());
    // A heading's font is bold throughout and takes no italic or code style from its spans, so
    // those three traits are left out for it further down. Strikethrough and links still count.
    const bool heading = detail::kindOf(cmark_node_first_child(document.get())) == detail::NodeKind::Heading;
    cmark_iter *iter = cmark_iter_new(document.get());
    cmark_event_type event;
    // The iterator reports a container twice, on entering and on leaving, and a leaf once, on
    // entering. Taking text on entering therefore counts each leaf once.
    while ((event = cmark_iter_next(iter)) != CMARK_EVENT_DONE) {
        cmark_node *node = cmark_iter_get_node(iter);
        const detail::NodeKind kind = detail::kindOf(node);
        if (event != CMARK_EVENT_ENTER)
            continue;
        if (kind == detail::NodeKind::Image) {
            // Jumps to the image's exit, which passes over its alternative text: the compiled text
            // does not hold it.
            cmark_iter_reset(iter, node, CMARK_EVENT_EXIT);
            continue;
        }
        QString text;
        // These leaves carry their text themselves. Inline HTML is among them because the compiler
        // shows it as written.
        if (kind == detail::NodeKind::Text || kind == detail::NodeKind::Code ||
            kind == detail::NodeKind::HtmlInline)
            text = detail::literalOf(node);
        else if (kind == detail::NodeKind::SoftBreak || kind == detail::NodeKind::LineBreak)
            text = QStringLiteral("\n");
        else
            continue;
        bool italic = false, bold = false, struck = false;
        std::optional<QUrl> link;
        // Climbs to the root, so a trait counts however many spans lie between it and the text.
        // For the link, the nearest one above the text is taken.
        for (cmark_node *up = cmark_node_parent(node); up; up = cmark_node_parent(up)) {
            const detail::NodeKind above = detail::kindOf(up);
            italic |= above == detail::NodeKind::Emph;
            bold |= above == detail::NodeKind::Strong;
            struck |= above == detail::NodeKind::Strikethrough;
            if (above == detail::NodeKind::Link && !link)
                link = QUrl(QString::fromUtf8(cmark_node_get_url(up)));
        }
        const QString traits = traitsOf(italic && !heading, bold && !heading, struck,
                                        kind == detail::NodeKind::Code && !heading, link);
        // Writing the traits after every character makes the result independent of how the
        // compiler splits its runs: bold "ab" is "a(b)b(b)" whether it is one run or two.
        for (const QChar c : text)
            *out += c + traits;
    }
    // Freed while the document still exists; the document itself goes at the end of the function.
    cmark_iter_free(iter);
}

// What a reader takes from compiled items, in the terms of cmark-gfm's tree: each list marker as
// "depth:label"; each line that holds text as "quote depth|text", its depth read as the views read it
// (the quote tabs at its start, a list marker's tab among them); each link as "text => target".
struct ExampleReading {
    QStringList markers;
    QStringList lines;
    QStringList links;
};

// Walks the runs of each text item with three pieces of state: the line so far, its quote depth,
// and the link being read. A line break closes the line, a change of link closes the link, and the
// end of an item closes both.
ExampleReading readingOf(const MarkdownItems &items) {
    ExampleReading reading;
    for (const auto &item : items) {
        if (!item.text())
            continue;
        QString lineText, linkText;
        int depth = 0;
        bool lineStart = true;
        std::optional<QUrl> link;
        // Writes the open link, if there is one, and starts afresh. The target is written fully
        // encoded, so the comparison sees the percent escapes.
        const auto endLink = [&] {
            if (link)
                reading.links << linkText + QStringLiteral(" => ") + link->toString(QUrl::FullyEncoded);
            link.reset();
            linkText.clear();
        };
        const auto endLine = [&] {
            // A line without text leaves no entry, so the blank lines between paragraphs do not
            // show. Its depth is still reset, or it would leak into the next line.
            if (!lineText.isEmpty())
                reading.lines << QStringLiteral("%1|%2").arg(depth).arg(lineText);
            lineText.clear();
            depth = 0;
            lineStart = true;
        };
        for (const auto &run : item.text()->runs()) {
            const TextAttributes &a = *run.attributes;
            // Neighbouring runs with the same target are read as one link, so a link text of
            // several runs gives one entry.
            if (link != a.link)
                endLink();
            link = a.link;
            // Tabs that the compiler puts in carry a list depth. A tab in the reply's own text has
            // none and counts as content.
            const bool tab = run.text.startsWith(QLatin1Char('\t')) && a.listDepth;
            // The tabs alone that indent an item's later line are no marker.
            if (tab && !a.quoteDepth && !run.text.trimmed().isEmpty())
                reading.markers << QStringLiteral("%1:%2").arg(*a.listDepth).arg(run.text.trimmed());
            // quoteDepth starts at 0, so the tab of the third quote has 2 and gives depth 3, as
            // the "> > > foo" row expects. Several tabs may open a line and the deepest counts; a
            // tab after text has begun changes nothing.
            if (tab && a.quoteDepth && lineStart)
                depth = std::max(depth, *a.quoteDepth + 1);
            // Markers and indents are not part of the line's text, and lineStart stays true behind
            // them so that a further quote tab still counts.
            if (tab)
                continue;
            // The first piece continues the current line and each later one starts a new line:
            // "a\nb" adds "a", closes the line and goes on with "b".
            const QStringList pieces = run.text.split(QLatin1Char('\n'));
            for (qsizetype i = 0; i < pieces.size(); ++i) {
                if (i > 0)
                    endLine();
                lineText += pieces.at(i);
                // Stays true across empty pieces and turns false at the first text of the line.
                lineStart = lineStart && pieces.at(i).isEmpty();
                if (a.link)
                    linkText += pieces.at(i);
            }
        }
        // The last line of an item has no break after it, so it and a link that reaches the end
        // are closed here.
        endLink();
        endLine();
    }
    return reading;
}
} // namespace

class MarkdownCompilerTest : public QObject {
    Q_OBJECT
private slots:
    // In the expected texts a list marker is a tab, the label and a second tab, and a quote level
    // is one tab. Those characters are really in the compiled text, so copying or searching code
    // has to reckon with them.
    void itemsOfBlocks_data() {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("paragraph") << "Hello"
                                   << "text:Hello";
        QTest::newRow("heading then body") << "# Title\n\nBody"
                                           << "text:Title\n\nBody";
        // The first word after the fence becomes the language, and the line break before the
        // closing fence is not part of the code.
        QTest::newRow("code splits text") << "Para\n\n```java\ncode\n```\n\nAfter"
                                          << "text:Para || code(java):code || text:After";
        // Blank lines at the start and end of the code are trimmed too.
        QTest::newRow("code without language") << "```\n\nx\n\n```"
                                               << "code(-):x";
        QTest::newRow("indented code") << "    let x = 1\n"
                                       << "code(-):let x = 1";
        // A fence without an end takes in everything up to the end of the text, which is how a
        // reply looks while its code is still arriving.
        QTest::newRow("open fence runs to the end") << "a\n\n```py\nx = 1\n"
                                                    << "text:a || code(py):x = 1";
        // Shown as code in the language "html". Its last line break stays, unlike that of fenced
        // code.
        QTest::newRow("html block") << "<div>\nhi\n</div>"
                                    << "code(html):<div>\nhi\n</div>\n";
        // Nothing runs as HTML, and text that merely looks like a tag is not lost.
        QTest::newRow("inline html shows as its text") << "a<b>b"
                                                       << "text:a<b>b";
        QTest::newRow("generic types") << "A List<Integer> field and Vec<String>."
                                       << "text:A List<Integer> field and Vec<String>.";
        QTest::newRow("bullets") << "- a\n- b"
                                 << "text:\t\u2022\ta\n\t\u2022\tb";
        QTest::newRow("loose list reads as tight") << "- a\n\n- b"
                                                   << "text:\t\u2022\ta\n\t\u2022\tb";
        // The numbers go on from the list's own start, so the second item is 4.
        QTest::newRow("ordered from 3") << "3. x\n4. y"
                                        << "text:\t3.\tx\n\t4.\ty";
        // Nested bullets look the same in the plain text. Their depth is in the attributes, which
        // listMarkersCarryDepthAndTabStops() checks.
        QTest::newRow("nested list") << "- a\n  - b\n- c"
                                     << "text:\t\u2022\ta\n\t\u2022\tb\n\t\u2022\tc";
        // An item without content has no marker; all that is left of it is the line break before
        // the next item.
        QTest::newRow("empty first item") << "-\n- b"
                                          << "text:\n\t\u2022\tb";
        // The box is dropped for open and finished tasks alike, so the two read the same.
        QTest::newRow("task item") << "- [ ] task\n- [x] done"
                                   << "text:\t\u2022\ttask\n\t\u2022\tdone";
        // The code becomes an item of its own, and the rest of the list item opens a new text with
        // the bullet repeated.
        QTest::newRow("list item split by code") << "- a\n  ```\n  c\n  ```\n  b"
                                                 << "text:\t\u2022\ta || code(-):c || text:\t\u2022\tb";
        // Each later line of an item that holds anything starts with the marker's tabs, so it lines
        // up with the item's text; a nested list's lines carry their own.
        QTest::newRow("item's later lines") << "- a\n  b\\\n  c\n- d"
                                            << "text:\t\u2022\ta\n\t\tb\n\t\tc\n\t\u2022\td";
        QTest::newRow("item of two paragraphs") << "1. x\n\n   y"
                                                << "text:\t1.\tx\n\t\ty";
        // "c" belongs to the inner item and "d" to the outer one, yet both lines start with two
        // tabs; the paragraph style on the tabs sets how far they reach.
        QTest::newRow("nested item's later line") << "- a\n  - b\n    c\n\n  d"
                                                  << "text:\t\u2022\ta\n\t\u2022\tb\n\t\tc\n\t\td";
        // Three tabs on each quoted line: two stand in for the marker and the third is the
        // quote's.
        QTest::newRow("quote in an item") << "- x\n  > q\n  > r"
                                          << "text:\t\u2022\tx\n\t\t\tq\n\t\t\tr";
        QTest::newRow("quote") << "> q"
                               << "text:\tq";
        QTest::newRow("nested quote") << "> > d"
                                      << "text:\t\td";
        QTest::newRow("quote then paragraph") << "> q\n\np"
                                              << "text:\tq\n\np";
        // Code inside a quote is kept instead of vanishing with the quote's other non-text items.
        QTest::newRow("code in quote kept") << "> a\n>\n> ```\n> c\n> ```\n> b"
                                            << "text:\ta || code(-):c || text:\tb";
        // The image ends the first text and starts another, and the line breaks next to it
        // disappear with the split.
        QTest::newRow("image splits paragraph") << "a\n![alt](https://x.test/i.png \"T\")\nb"
                                                << "text:a || image:https://x.test/i.png|T || text:b";
        QTest::newRow("image without title") << "![](http://x.test/i.png)"
                                             << "image:http://x.test/i.png|-";
        // An image without a source does not split the paragraph. It vanishes, and the spaces on
        // both sides remain, hence two in a row.
        QTest::newRow("image with empty source") << "a ![alt]() b"
                                                 << "text:a  b";
        // Images over http and https are kept; this one and the data URL below give no item.
        QTest::newRow("image over another scheme") << "![x](file:///etc/passwd)"
                                                   << "";
        QTest::newRow("image with data url") << "![x](data:image/png;base64,AAAA)"
                                             << "";
        // The angle brackets let the destination hold a space. Space, pipe and braces come out as
        // %20, %7C, %7B and %7D.
        QTest::newRow("image url encoded") << "![x](<https://x.test/a b|{c}.png>)"
                                           << "image:https://x.test/a%20b%7C%7Bc%7D.png|-";
        // A heading stays one text, so an image cannot split it; the space before the image is
        // kept.
        QTest::newRow("image in heading dropped") << "# T ![i](https://x.test/i.png)"
                                                  << "text:T ";
        QTest::newRow("linked image yields nothing") << "[![i](https://x.test/i.png)](https://x.test)"
                                                     << "";
        // The break itself leaves no trace beyond the paragraph gap that would be there anyway.
        QTest::newRow("thematic break") << "a\n\n---\n\nb"
                                        << "text:a\n\nb";
        QTest::newRow("soft break") << "one\ntwo"
                                    << "text:one\ntwo";
        QTest::newRow("hard break by spaces") << "line one  \nline two"
                                              << "text:line one\nline two";
        QTest::newRow("hard break by backslash") << "line one\\\nline two"
                                                 << "text:line one\nline two";
        // Two hyphens become an en dash, and straight quotes become curly ones according to the
        // side they stand on.
        QTest::newRow("smart punctuation") << "\"quoted\" -- it's"
                                           << "text:\u201Cquoted\u201D \u2013 it\u2019s";
        QTest::newRow("bare address stays plain") << "see https://x.test now"
                                                  << "text:see https://x.test now";
        // The short last row is filled up to the header's two columns, so its text ends in a comma
        // with an empty cell behind it.
        QTest::newRow("table") << "| a | b |\n|:--|--:|\n| 1 | 2 |\n| 3 |"
                               << "table:a,b\n1,2\n3,";
        QTest::newRow("table between paragraphs") << "p\n\n| a |\n|---|\n| 1 |\n\nq"
                                                  << "text:p || table:a\n1 || text:q";
    }
    void itemsOfBlocks() {
        QFETCH(QString, markdown);
        QFETCH(QString, expected);
        QCOMPARE(describe(compile(markdown)), expected);
    }

    // GFM 0.29 examples (numbered as in cmark-gfm's test/spec.txt) whose quote depths once differed
    // from cmark-gfm's own reading, and autolinks whose targets must be encoded as its HTML writes
    // them; beside each, that reading, taken from cmark-gfm's tree (with smart punctuation and the
    // table, strikethrough and task-list extensions, as replies are parsed).
    void readsGfmExamplesAsCmarkGfm_data() {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QStringList>("markers");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("links");
        QTest::newRow("207 quoted heading and lines")
            << "> # Foo\n> bar\n> baz\n"
            << QStringList{} << QStringList{"1|Foo", "1|bar", "1|baz"} << QStringList{};
        QTest::newRow("212 lazy and quoted lines")
            << "> bar\nbaz\n> foo\n"
            << QStringList{} << QStringList{"1|bar", "1|baz", "1|foo"} << QStringList{};
        // The second line has no ">" of its own but continues the innermost paragraph, so it takes
        // that paragraph's depth of 3.
        QTest::newRow("229 lazy line three quotes deep")
            << "> > > foo\nbar\n"
            << QStringList{} << QStringList{"3|foo", "3|bar"} << QStringList{};
        // The list is inside the quotes, so its marker has list depth 0 while both paragraphs
        // stand at quote depth 2.
        QTest::newRow("238 item of two paragraphs in two quotes")
            << "   > > 1.  one\n>>\n>>     two\n"
            << QStringList{"0:1."} << QStringList{"2|one", "2|two"} << QStringList{};
        // One quote lies outside the list and one inside it. Both count, for the lazy second line
        // as well.
        QTest::newRow("271 quote in an item in a quote, lazy")
            << "> 1. > Blockquote\ncontinued here.\n"
            << QStringList{"0:1."} << QStringList{"2|Blockquote", "2|continued here."} << QStringList{};
        // The text keeps the backslash as written; the target has it as %5C.
        QTest::newRow("317 backslash in an autolink")
            << "<http://example.com?find=\\*>\n"
            << QStringList{} << QStringList{"0|http://example.com?find=\\*"}
            << QStringList{"http://example.com?find=\\* => http://example.com?find=%5C*"};
        QTest::newRow("547 brackets in an autolink")
            << "[foo<http://example.com/?search=][ref]>\n\n[ref]: /uri\n"
            << QStringList{} << QStringList{"0|[foohttp://example.com/?search=][ref]"}
            << QStringList{"http://example.com/?search=][ref] => http://example.com/?search=%5D%5Bref%5D"};
        QTest::newRow("606 upper-case scheme") << "<MAILTO:FOO@BAR.BAZ>\n"
                                               << QStringList{} << QStringList{"0|MAILTO:FOO@BAR.BAZ"}
                                               << QStringList{"MAILTO:FOO@BAR.BAZ => MAILTO:FOO@BAR.BAZ"};
    }
    void readsGfmExamplesAsCmarkGfm() {
        QFETCH(QString, markdown);
        QFETCH(QStringList, markers);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, links);
        const ExampleReading reading = readingOf(compile(markdown));
        QCOMPARE(reading.markers, markers);
        QCOMPARE(reading.lines, lines);
        // Targets compare as URLs: a scheme reads the same in either case.
        for (auto &link : links) {
            const qsizetype arrow = link.indexOf(QStringLiteral(" => "));
            link = link.left(arrow + 4) + QUrl(link.mid(arrow + 4)).toString(QUrl::FullyEncoded);
        }
        QCOMPARE(reading.links, links);
    }

    // A cell's text marks inline code with backquotes (copies keep them); a table view shows the code
    // without them, and a backquote the reply wrote itself stays.
    void tableCellsArePlainText_data() {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("shown");
        QTest::newRow("inline code") << "`id`"
                                     << "`id`"
                                     << "id";
        // The double backquotes let the code hold one of its own. The cell marks the code with
        // single ones again, and the shown text takes off that outer pair alone.
        QTest::newRow("code among words") << "run `make` and ``a`b``"
                                          << "run `make` and `a`b`"
                                          << "run make and a`b";
        // An escaped backquote is ordinary text, so the shown text must not strip it although it
        // looks like the start of code.
        QTest::newRow("escaped backquote") << "\\`x"
                                           << "`x"
                                           << "`x";
        // The tildes stay in both texts, whereas the asterisks of the next row go.
        QTest::newRow("strikethrough") << "~old~"
                                       << "~old~"
                                       << "~old~";
        QTest::newRow("emphasis loses markers") << "**b** *i*"
                                                << "b i"
                                                << "b i";
        QTest::newRow("link keeps its text") << "[text](https://x.test)"
                                             << "text"
                                             << "text";
        QTest::newRow("inline html raw") << "a<br>b"
                                         << "a<br>b"
                                         << "a<br>b";
    }
    void tableCellsArePlainText() {
        QFETCH(QString, cell);
        QFETCH(QString, expected);
        QFETCH(QString, shown);
        // The cell is the header of a table without body rows, the smallest input the parser
        // accepts as a table.
        const auto items = compile(QStringLiteral("| %1 |\n|---|\n").arg(cell));
        // Checked before first() is used, since an empty list has no first item.
        QCOMPARE(items.size(), 1);
        const auto *table = std::get_if<MarkdownTable>(&items.first().value);
        QVERIFY(table);
        QCOMPARE(table->head.cells.first().text, expected);
        QCOMPARE(table->head.cells.first().shownText(), shown);
    }

    void commaSeparatedTextQuotesWhereNeeded() {
        MarkdownTable table;
        table.head.cells = {{QStringLiteral("a"), {}}, {QStringLiteral("b"), {}}};
        // The comma puts the first cell in quotes. The second needs them for its own quotes, which
        // are also doubled: say "hi" becomes "say ""hi""".
        table.body.rows = {{{{QStringLiteral("x,y"), {}}, {QStringLiteral("say \"hi\""), {}}}},
                           {{{QStringLiteral("3"), {}}}}};
        // The row of one cell is written as it is, without a comma to fill it up; the filling in
        // the parsed tables above happens earlier.
        QCOMPARE(commaSeparatedText(table), QStringLiteral("a,b\n\"x,y\",\"say \"\"hi\"\"\"\n3"));
        table.body.rows.clear();
        // The header's line break stays when no rows follow.
        QCOMPARE(commaSeparatedText(table), QStringLiteral("a,b\n"));
    }

    void appendMergingJoinsOnlyNeighbouringTexts() {
        // The texts share one attributes object, so no difference in style stands in the way of
        // joining them.
        const auto attrs = std::make_shared<const TextAttributes>();
        auto text = [&](const char *s) { return MarkdownItem{StyledText(QString::fromUtf8(s), attrs)}; };
        const MarkdownItem code{MarkdownCode{QStringLiteral("c"), std::nullopt}};
        // "B" joins "A", and "E" joins "D". The code between them keeps the two pairs apart.
        QCOMPARE(describe(appendMerging(text("A"), {text("B"), code, text("D"), text("E")})),
                 QStringLiteral("text:AB || code(-):c || text:DE"));
        // appendText() changes the list in place: "x" opens a new text because the last item is
        // code, and "y" then joins it.
        MarkdownItems list{code};
        appendText(list, *text("x").text());
        appendText(list, *text("y").text());
        QCOMPARE(describe(list), QStringLiteral("code(-):c || text:xy"));
    }

    void headingAndSpanFonts() {
        MarkdownOptions options;
        // The emphasis inside the heading is there to show that it has no effect on the heading's
        // font.
        const StyledText heading = onlyText(compile(QStringLiteral("# *T*"), options));
        QCOMPARE(attributesAt(heading, 0).font->pixelSize, 28.0);
        QCOMPARE(attributesAt(heading, 0).font->weight, int(QFont::Bold));
        QVERIFY(!attributesAt(heading, 0).font->italic);
        // The smallest heading is below the body size of 17 pixels and stands out by its weight.
        QCOMPARE(attributesAt(onlyText(compile(QStringLiteral("###### f"))), 0).font->pixelSize, 13.0);

        // The plain text is "a b c d", so the spans are at positions 0, 2, 4 and 6 and the odd
        // positions are the spaces between them.
        const StyledText spans = onlyText(compile(QStringLiteral("*a* ***b*** `c` ~~d~~")));
        QVERIFY(attributesAt(spans, 0).font->italic);
        QCOMPARE(attributesAt(spans, 0).font->weight, int(QFont::Normal));
        QVERIFY(attributesAt(spans, 2).font->italic);
        QCOMPARE(attributesAt(spans, 2).font->weight, int(QFont::Bold));
        QVERIFY(attributesAt(spans, 4).font->monospaced);
        // Inline code is set one pixel smaller than the text around it.
        QCOMPARE(attributesAt(spans, 4).font->pixelSize, options.font.pixelSize - 1);
        QVERIFY(attributesAt(spans, 6).strikethrough);
        // The space at position 1 lies between spans and must not take on a style from a
        // neighbour.
        QVERIFY(!attributesAt(spans, 1).strikethrough);
    }

    void typeScaleInPixels_data() {
        QTest::addColumn<TextStyle>("style");
        QTest::addColumn<qreal>("scale");
        QTest::addColumn<qreal>("pixels");
        QTest::addColumn<int>("weight");
        QTest::addColumn<int>("fontPixels"); // QFont's sizes are whole pixels, rounded as QML does
        QTest::newRow("body") << TextStyle::Body << 1.0 << 17.0 << int(QFont::Normal) << 17;
        QTest::newRow("callout") << TextStyle::Callout << 1.0 << 16.0 << int(QFont::Normal) << 16;
        QTest::newRow("caption2") << TextStyle::Caption2 << 1.0 << 11.0 << int(QFont::Normal) << 11;
        QTest::newRow("headline semibold")
            << TextStyle::Headline << 1.0 << 17.0 << int(QFont::DemiBold) << 17;
        QTest::newRow("title1") << TextStyle::Title1 << 1.0 << 28.0 << int(QFont::Normal) << 28;
        QTest::newRow("callout larger") << TextStyle::Callout << 1.5 << 24.0 << int(QFont::Normal) << 24;
        // 17 × 1.5 = 25.5: the spec keeps the fraction and the font gets 26.
        QTest::newRow("body larger, half up") << TextStyle::Body << 1.5 << 25.5 << int(QFont::Normal) << 26;
        // 11 × 0.8 = 8.8, which the font rounds up to 9.
        QTest::newRow("caption2 smaller") << TextStyle::Caption2 << 0.8 << 8.8 << int(QFont::Normal) << 9;
        QTest::newRow("headline larger") << TextStyle::Headline << 2.0 << 34.0 << int(QFont::DemiBold) << 34;
    }
    void typeScaleInPixels() {
        QFETCH(TextStyle, style);
        QFETCH(qreal, scale);
        QFETCH(qreal, pixels);
        QFETCH(int, weight);
        QFETCH(int, fontPixels);
        const FontSpec spec = FontSpec::preferred(style, scale);
        // The sizes are products of floating-point numbers, so they are compared with a tolerance.
        QVERIFY(qFuzzyCompare(spec.pixelSize, pixels));
        QCOMPARE(spec.weight, weight);
        QVERIFY(spec.family.isEmpty()); // the application's family, the design system's
        const QFont font = spec.toFont();
        QCOMPARE(font.pixelSize(), fontPixels);
        QCOMPARE(font.pointSizeF(), -1.0); // set in pixels, never in points
        QCOMPARE(font.weight(), QFont::Weight(weight));
    }

    // The text scale is applied once: to the body and table fonts when the options are made, and to
    // the headings' styles when they are compiled.
    void textScaleReachesReplyFonts_data() {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<TextStyle>("style");
        QTest::addColumn<int>("weight");
        QTest::addColumn<qreal>("less"); // pixels below the style's size
        QTest::newRow("body") << QStringLiteral("text") << TextStyle::Body << int(QFont::Normal) << 0.0;
        QTest::newRow("inline code") << QStringLiteral("`c`") << TextStyle::Body << int(QFont::Normal) << 1.0;
        QTest::newRow("heading 1") << QStringLiteral("# h") << TextStyle::Title1 << int(QFont::Bold) << 0.0;
        QTest::newRow("heading 3") << QStringLiteral("### h") << TextStyle::Title3 << int(QFont::Bold) << 0.0;
        QTest::newRow("heading 4") << QStringLiteral("#### h") << TextStyle::Headline << int(QFont::Bold)
                                   << 0.0;
        QTest::newRow("heading 6") << QStringLiteral("###### h") << TextStyle::Footnote << int(QFont::Bold)
                                   << 0.0;
    }
    void textScaleReachesReplyFonts() {
        QFETCH(QString, markdown);
        QFETCH(TextStyle, style);
        QFETCH(int, weight);
        QFETCH(qreal, less);
        // A scale applied twice would show here: a first-level heading at 1.5 is 28 × 1.5 = 42
        // pixels, not 63. A scale below 1 covers shrinking as well.
        for (const qreal scale : {1.0, 1.5, 0.75}) {
            const MarkdownOptions options = MarkdownOptions::atTextScale(scale);
            QCOMPARE(options.tableFont, FontSpec::preferred(TextStyle::Caption1, scale));
            const FontSpec font = *attributesAt(onlyText(compile(markdown, options)), 0).font;
            // The pixel that inline code loses is taken off after scaling: 17 × 1.5 − 1 = 24.5,
            // not 16 × 1.5 = 24.
            QVERIFY2(qFuzzyCompare(font.pixelSize, FontSpec::preferred(style, scale).pixelSize - less),
                     qPrintable(QStringLiteral("%1 at %2").arg(font.pixelSize).arg(scale)));
            QCOMPARE(font.weight, weight);
        }
    }

    void listMarkersCarryDepthAndTabStops() {
        const StyledText text = onlyText(compile(QStringLiteral("- a\n  - b")));
        const QString plain = text.plainText();
        const TextAttributes outer = attributesAt(text, 0);
        // The whole marker with its "b" is searched for, since the outer bullet's text starts the
        // same way. The position found is the marker's first tab, whose run holds the list
        // attributes.
        const TextAttributes inner = attributesAt(text, plain.indexOf(QStringLiteral("\t\u2022\tb")));
        QCOMPARE(outer.listDepth, 0);
        QCOMPARE(inner.listDepth, 1);
        // Each level moves the first tab stop, where the label ends, 20 pixels further in.
        QCOMPARE(inner.paragraphStyle->tabStops.first().location -
                     outer.paragraphStyle->tabStops.first().location,
                 20.0);
        // The second stop is where the item's text begins, 8 pixels after the label.
        QCOMPARE(outer.paragraphStyle->tabStops.at(1).location -
                     outer.paragraphStyle->tabStops.at(0).location,
                 8.0);
        // A right-aligned stop puts the end of the label there, so labels of different widths line
        // up at their dots.
        QCOMPARE(outer.paragraphStyle->tabStops.first().alignment, TabAlignment::Right);
        // Wrapped lines begin at the head indent; being equal to the second stop, it places them
        // under the item's first word.
        QCOMPARE(outer.paragraphStyle->headIndent, outer.paragraphStyle->tabStops.at(1).location);

        // A later line of the nested item is indented by its own list.
        const StyledText later = onlyText(compile(QStringLiteral("- a\n  - b\n    c")));
        // The two tabs in front of "c" stand in for a marker. They need the marker's depth and tab
        // stops, or the line would begin somewhere else than "b".
        const TextAttributes indent = attributesAt(later, later.plainText().indexOf(QStringLiteral("\t\tc")));
        QCOMPARE(indent.listDepth, 1);
        QCOMPARE(indent.paragraphStyle, inner.paragraphStyle);

        // The widest label of an ordered list decides its marker width.
        const auto width = [](const QString &md) {
            return attributesAt(onlyText(compile(md)), 0).paragraphStyle->tabStops.first().location;
        };
        // Both calls look at the first item, whose label has one digit in either list. The
        // difference can therefore come only from "10." further down, so the whole list has to be
        // measured before its first marker is styled.
        QVERIFY(width(QStringLiteral("9. a\n10. b")) > width(QStringLiteral("1. a\n2. b")));
    }

    void rightToLeftListsAndQuotes_data() {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<bool>("disable");
        QTest::addColumn<bool>("rightToLeft");
        // The first item settles the direction for the list: "b" in the second does not turn it
        // back.
        QTest::newRow("hebrew list") << "- \u05E9\u05DC\u05D5\u05DD\n- b" << false << true;
        QTest::newRow("hebrew list, detection off") << "- \u05E9\u05DC\u05D5\u05DD" << true << false;
        // One Hebrew letter after a Latin one changes nothing, as the first letter decides.
        QTest::newRow("latin list") << "- a \u05E9" << false << false;
        QTest::newRow("arabic quote") << "> \u0645\u0631\u062D\u0628\u0627" << false << true;
    }
    void rightToLeftListsAndQuotes() {
        QFETCH(QString, markdown);
        QFETCH(bool, disable);
        QFETCH(bool, rightToLeft);
        MarkdownOptions options;
        options.disableRTLDetection = disable;
        const StyledText text = onlyText(compile(markdown, options));
        const ParagraphStyle marker = *attributesAt(text, 0).paragraphStyle;
        QCOMPARE(marker.baseWritingDirection,
                 rightToLeft ? WritingDirection::RightToLeft : WritingDirection::LeftToRight);
        QCOMPARE(marker.alignment, rightToLeft ? TextAlignment::Right : TextAlignment::Left);
        // In a list the marker takes positions 0 to 2, so 3 is the first character of the item's
        // text. In the quote, which has a single tab, it falls inside the word. The text must
        // follow the same side as the marker.
        const ParagraphStyle run = *attributesAt(text, 3).paragraphStyle;
        QCOMPARE(run.alignment == TextAlignment::Right, rightToLeft);
    }

    void directionOfStrings_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("rightToLeft");
        QTest::newRow("empty") << "" << false;
        // Digits and punctuation have no strong direction, so a text made of them falls back to
        // left to right.
        QTest::newRow("digits and punctuation") << "12, 3.4!" << false;
        // The digits are passed over and the Hebrew letter decides.
        QTest::newRow("digits then hebrew") << "12 \u05D0" << true;
        QTest::newRow("latin then arabic") << "a\u0645" << false;
        // This letter lies above U+FFFF and takes two QChars, so the direction has to be read by
        // code point: half a surrogate pair has no direction of its own.
        QTest::newRow("astral rtl letter") << QString::fromUcs4(U"\U00010800") << true;
    }
    void directionOfStrings() {
        QFETCH(QString, text);
        QFETCH(bool, rightToLeft);
        QCOMPARE(isRightToLeft(text), rightToLeft);
    }

    void firstTextDecidesDirection() {
        const auto attrs = std::make_shared<const TextAttributes>();
        const MarkdownItem image{MarkdownImage{QUrl(QStringLiteral("https://x.test")), std::nullopt}};
        const MarkdownItem code{MarkdownCode{QStringLiteral("c"), std::nullopt}};
        // The image is passed over, and the first text behind it decides.
        QVERIFY(firstTextIsRightToLeft({image, MarkdownItem{StyledText(QStringLiteral("\u05D0"), attrs)}}));
        // Without a text item the answer is false; a table does not count as text.
        QVERIFY(!firstTextIsRightToLeft({code, MarkdownItem{MarkdownTable{}}}));
        // An empty text is still the first text. It answers false, and the Arabic text after it is
        // not looked at.
        QVERIFY(!firstTextIsRightToLeft(
            {MarkdownItem{StyledText()}, MarkdownItem{StyledText(QStringLiteral("\u0645"), attrs)}}));
    }

    void linksByScheme_data() {
        QTest::addColumn<QString>("destination");
        QTest::addColumn<bool>("styled");
        QTest::addColumn<QString>("link");
        QTest::newRow("https") << "https://x.test/a" << true << "https://x.test/a";
        QTest::newRow("http") << "http://x.test" << true << "http://x.test";
        QTest::newRow("mailto") << "mailto:a@x.test" << true << "mailto:a@x.test";
        // A scheme that may not open loses the link and its look together, so the words read as
        // plain text.
        QTest::newRow("app deep link") << "vantrel://new-conversation" << false << "";
        QTest::newRow("javascript") << "javascript:alert(1)" << false << "";
        QTest::newRow("file") << "file:///etc/passwd" << false << "";
        QTest::newRow("relative") << "/path" << false << "";
        // The scheme is allowed, so the words look like a link, but a host with a space makes no
        // valid URL and no target is set.
        QTest::newRow("not a url") << "http://x y" << true << "";
        // Characters a URL may not hold are percent-encoded as cmark-gfm's HTML output writes them,
        // so the link opens; the scheme rules apply to the result.
        QTest::newRow("space") << "https://x.test/a b" << true << "https://x.test/a%20b";
        QTest::newRow("pipe and braces") << "https://x.test/{id}|x" << true << "https://x.test/%7Bid%7D%7Cx";
        QTest::newRow("caret and quote") << "https://x.test/a^\"b\"" << true << "https://x.test/a%5E%22b%22";
        // A percent sign that starts no escape is itself escaped as %25.
        QTest::newRow("bare percent") << "https://x.test/100%" << true << "https://x.test/100%25";
        // Escapes that are already there stay as they are; encoding them again would turn %20 into
        // %2520 and change the address.
        QTest::newRow("escape kept") << "https://x.test/a%20b%2F" << true << "https://x.test/a%20b%2F";
        QTest::newRow("encoded javascript") << "javascript:a b" << false << "";
    }
    void linksByScheme() {
        QFETCH(QString, destination);
        QFETCH(bool, styled);
        QFETCH(QString, link);
        MarkdownOptions options;
        // Asking for an underline gives a second sign, next to the colour, of whether the link
        // styling was applied.
        options.linkUnderlineStyle = UnderlineStyle::Single;
        // The destination goes in angle brackets because a bare one could not hold the spaces some
        // rows use.
        const TextAttributes a =
            attributesAt(onlyText(compile(QStringLiteral("[go](<%1>)").arg(destination), options)), 0);
        QCOMPARE(a.foregroundColor == systemBlue(), styled);
        QCOMPARE(a.underline.has_value(), styled);
        // No link and an empty one both compare as "", so a row without a target expects the empty
        // string.
        QCOMPARE(QString::fromUtf8(a.link.value_or(QUrl()).toEncoded()), link);
    }

    void customLinkParsers() {
        int calls = 0;
        const auto attrs = std::make_shared<const TextAttributes>();
        // Replaces the link's words and sets a target itself, straight from the destination in the
        // Markdown.
        CustomLinkParser first = [&](const MarkdownLink &link, const StyledText &text,
                                     const MarkdownOptions &) {
            ++calls;
            TextAttributes withLink;
            withLink.link = QUrl(*link.destination);
            return std::optional(StyledText(QStringLiteral("[1]"), withLink));
        };
        CustomLinkParser second = [&](const MarkdownLink &, const StyledText &, const MarkdownOptions &) {
            ++calls;
            return std::optional(StyledText(QStringLiteral("second"), attrs));
        };
        // An empty optional means that this parser leaves the link to others, which is different
        // from returning an empty text.
        CustomLinkParser declines = [](const MarkdownLink &, const StyledText &, const MarkdownOptions &) {
            return std::optional<StyledText>();
        };
        const StyledText replaced =
            onlyText(compile(QStringLiteral("[c](data:text/plain,x)"), {}, {declines, first, second}));
        // The declining parser does not count, so two counted calls were made, and the text is
        // nevertheless the first answer, "[1]", rather than "second".
        QCOMPARE(calls, 2);
        QCOMPARE(replaced.plainText(), QStringLiteral("[1]"));
        // The data: target set by the parser stays on the text, so its views can recognise it as
        // the parser's own.
        QCOMPARE(attributesAt(replaced, 0).link, QUrl(QStringLiteral("data:text/plain,x")));
        // A parser's answer is used as it is styled: the compiler does not add its link colour.
        QVERIFY(!attributesAt(replaced, 0).foregroundColor);
        // A parser's link to a scheme that may not open is dropped like the compiler's own.
        const StyledText app =
            onlyText(compile(QStringLiteral("[c](vantrel://new-conversation)"), {}, {first}));
        QVERIFY(!attributesAt(app, 0).link);
        const StyledText plain = onlyText(compile(QStringLiteral("[c](https://x.test)"), {}, {declines}));
        // When every parser declines, the compiler styles the link itself, just as it does without
        // parsers.
        QCOMPARE(attributesAt(plain, 0).foregroundColor, systemBlue());
    }

    // A parser may stand an inline image in for the link's text: the compiler keeps it with the
    // parser's link, between the text around the link.
    void customLinkParserInlineImage() {
        // U+FFFC is the character that stands for an object in text. The image is held in its
        // attributes, so for positions and lengths it counts as one character.
        CustomLinkParser circled = [](const MarkdownLink &link, const StyledText &, const MarkdownOptions &) {
            TextAttributes a;
            a.inlineImage = InlineImage{QUrl(QStringLiteral("image://citations/3")), QStringLiteral("3")};
            a.link = QUrl(*link.destination);
            return std::optional(StyledText(u"\uFFFC", a));
        };
        const StyledText text =
            onlyText(compile(QStringLiteral("See [source](https://x.test/a) here."), {}, {circled}));
        QCOMPARE(text.plainText(), QStringLiteral("See \uFFFC here."));
        // "See " takes positions 0 to 3, so the image is at 4 and the space after it at 5, which
        // must not have inherited the image.
        const TextAttributes a = attributesAt(text, 4);
        QVERIFY(a.inlineImage ==
                (InlineImage{QUrl(QStringLiteral("image://citations/3")), QStringLiteral("3")}));
        QCOMPARE(a.link, QUrl(QStringLiteral("https://x.test/a")));
        QVERIFY(!attributesAt(text, 5).inlineImage);
        // The readable text puts the image's own text, "3", in the place of the object character.
        QCOMPARE(text.readableText(), QStringLiteral("See 3 here."));
    }

    // A link offers each of its children to the parsers by itself: a span among them whole, with
    // the spans inside it; an image child not at all. Spans around the link style what the parser
    // returns.
    void customLinkParsersSeeEachChild_data() {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << "[a b](https://x.test)" << QStringList{"a b"} << "<a b>";
        // The emphasised "b c" is offered once and whole, although "c" is also strong. The single
        // space between the two spans is a child too and gets its own call, so a parser has to
        // cope with white space alone.
        QTest::newRow("spans among words")
            << "[a *b **c*** ~~d~~ e](https://x.test)" << QStringList{"a ", "b c", " ", "d", " e"}
            << "<a ><b c>< ><d>< e>";
        // The image is neither offered nor shown; the words on its two sides remain separate
        // children.
        QTest::newRow("image child") << "[a ![i](https://x.test/i.png) b](https://x.test)"
                                     << QStringList{"a ", " b"} << "<a >< b>";
        // The words outside the link do not reach the parser, so they appear without brackets.
        QTest::newRow("link inside spans")
            << "x *y **[a *b*](https://x.test)** z*" << QStringList{"a ", "b"} << "x y <a ><b> z";
    }
    void customLinkParsersSeeEachChild() {
        QFETCH(QString, markdown);
        QFETCH(QStringList, offered);
        QFETCH(QString, shown);
        QStringList seen;
        CustomLinkParser brackets = [&](const MarkdownLink &, const StyledText &text,
                                        const MarkdownOptions &) {
            // Records the calls in order, which shows both how the link was divided and that its
            // children come from left to right.
            seen << text.plainText();
            // The parser's answer keeps the child's own traits, so the spans it lies in show.
            StyledText answer(QStringLiteral("<"), attributesAt(text, 0));
            answer.append(text);
            answer.append(QStringLiteral(">"), std::make_shared<const TextAttributes>(attributesAt(text, 0)));
            return std::optional(answer);
        };
        const StyledText text = onlyText(compile(markdown, {}, {brackets}));
        QCOMPARE(seen, offered);
        QCOMPARE(text.plainText(), shown);
        // Each character keeps the traits of the spans around it, inside the link and outside it.
        QString expected, actual;
        expectedTraits(markdown, &expected);
        // The brackets come from the parser and have no counterpart in the tree, so they are left
        // out before comparing.
        text.forEachRun([&](QStringView run, const SharedAttributes &a) {
            for (const QChar c : run) {
                if (c != QLatin1Char('<') && c != QLatin1Char('>'))
                    actual += c + traitsOf(a->font->italic, a->font->weight == QFont::Bold, a->strikethrough,
                                           false, std::nullopt);
            }
        });
        QCOMPARE(actual, expected.remove(QRegularExpression(QStringLiteral("@[^)]*"))));
    }

    // A table of more cells than the cap (the header's columns times the rows, header row among
    // them) shows its source lines as plain text; at the cap it is still a table.
    void tableOverTheCapShowsItsSource_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("capped");
        QTest::addColumn<QString>("lineEnd");
        // The number of rows, header included, that 400 columns leave within the cap. The rows
        // column counts body rows, so rowsAtCap - 1 of them reach it and rowsAtCap go one row
        // beyond.
        const int rowsAtCap = int(detail::kMaxTableCells / 400);
        QTest::newRow("at the cap") << ""
                                    << "" << rowsAtCap - 1 << false << "\n";
        QTest::newRow("one row over") << ""
                                      << "" << rowsAtCap << true << "\n";
        // There is no blank line before the table, so its header first belongs to the paragraph;
        // the paragraph's own lines must not be lost when the table falls back to text.
        QTest::newRow("after a paragraph") << "Text before\nand more\n"
                                           << "" << rowsAtCap << true << "\n";
        QTest::newRow("in a list item") << "- "
                                        << "  " << rowsAtCap << true << "\n";
        QTest::newRow("in a quote") << "> "
                                    << "> " << rowsAtCap << true << "\n";
        // The source lines have to be recognised by every kind of line ending, and the shown text
        // uses plain line feeds whatever the reply used.
        QTest::newRow("lines ending in CRLF") << "Text before\n"
                                              << "" << rowsAtCap << true << "\r\n";
        QTest::newRow("lines ending in CR, in a quote") << "> "
                                                        << "> " << rowsAtCap << true << "\r";
    }
    void tableOverTheCapShowsItsSource() {
        QFETCH(QString, before);
        QFETCH(QString, prefix);
        QFETCH(int, rows);
        QFETCH(bool, capped);
        QFETCH(QString, lineEnd);
        // 400 columns; short rows, which the parser pads to the header's width.
        QStringList sourceLines{QStringLiteral("|") + QStringLiteral(" h |").repeated(400),
                                QStringLiteral("|") + QStringLiteral("---|").repeated(400)};
        // The first line gets no prefix here because "before" already ends with it, such as "> "
        // or "- ".
        QString table = sourceLines.at(0) + lineEnd + prefix + sourceLines.at(1) + lineEnd;
        for (int row = 0; row < rows; ++row) {
            // sourceLines collects the rows without prefix or line ending, which is the form the
            // fallback text should have.
            sourceLines << QStringLiteral("| r%1 |").arg(row);
            table += prefix + sourceLines.last() + lineEnd;
        }
        // The line end added after the table makes an empty line, which closes the table so that
        // "after" is a paragraph and not another row.
        const auto items =
            compile(before.replace(QLatin1Char('\n'), lineEnd) + table + lineEnd + QStringLiteral("after"));
        // These point into items, which stays unchanged until the end of the test.
        QList<const MarkdownTable *> tables;
        QString texts;
        for (const auto &item : items) {
            if (const auto *found = std::get_if<MarkdownTable>(&item.value))
                tables << found;
            else if (item.text())
                texts += item.text()->plainText();
        }
        // A quoted line's quote tab, an item's later line's indent.
        texts.replace(QRegularExpression(QStringLiteral("\n\t+")), QStringLiteral("\n"));
        QCOMPARE(tables.size(), capped ? 0 : 1);
        // The lines must appear together and in order, short rows unfilled, so the text is the
        // reply's source and not a table written out again.
        QCOMPARE(texts.contains(sourceLines.join(QLatin1Char('\n'))), capped);
        // What follows the table must still be compiled and not be swallowed by the fallback.
        QVERIFY(texts.endsWith(QStringLiteral("after")));
        if (!capped)
            QCOMPARE(tables.first()->body.rows.size(), rows);
    }

    // A line of more pipes than the column cap over a line that could be a delimiter row shows its
    // source lines, whether or not the rows' cells match; at the cap it is a table, and a line under
    // it that makes no table stays what it is.
    void tableOverTheColumnCapShowsItsSource_data() {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<int>("tables");
        QTest::addColumn<QString>("shown"); // a text of the result holds it
        // The opening pipe and one more for each cell add up to exactly kMaxTableColumns pipes, so
        // this line has one cell fewer than the cap's number.
        const QString atCap =
            QStringLiteral("|") + QStringLiteral(" h |").repeated(detail::kMaxTableColumns - 1);
        const QString overCap = atCap + QStringLiteral(" h |");
        // This has as many cells as overCap, which makes the two a matching table if the cap is
        // left aside.
        const QString delimiter =
            QStringLiteral("|") + QStringLiteral("---|").repeated(detail::kMaxTableColumns);
        // mid(4) cuts off the first "|---" and leaves a delimiter row one cell shorter, which
        // matches atCap. Without that the rows would not make a table at all.
        QTest::newRow("at the cap") << atCap + "\n" + delimiter.mid(4) + "\n| r |\n" << 1 << "";
        QTest::newRow("one column over") << "Before\n\n" + overCap + "\n" + delimiter + "\n| r |\n\nafter"
                                         << 0 << overCap + "\n" + delimiter + "\n| r |";
        // The state of a reply whose delimiter row is still arriving: the cell counts differ
        // widely, but the source shows already.
        QTest::newRow("delimiter row still short") << overCap + "\n|---|--" << 0 << overCap + "\n|---|--";
        // Inside a fence the lines are code whatever their pipes, and they have to come through
        // there unchanged.
        QTest::newRow("in a code block") << "```\n" + overCap + "\n|---|\n```\n" << 0 << overCap + "\n|---|";
        // Hyphens without a pipe make the line above a heading, so its text is expected and the
        // hyphens are not.
        QTest::newRow("over a setext underline") << overCap + "\n---\n" << 0 << overCap;
    }
    void tableOverTheColumnCapShowsItsSource() {
        QFETCH(QString, markdown);
        QFETCH(int, tables);
        QFETCH(QString, shown);
        int found = 0;
        bool shows = false;
        for (const auto &item : compile(markdown)) {
            found += std::holds_alternative<MarkdownTable>(item.value) ? 1 : 0;
            // A row's text may turn up in a code item or in a text item, and either counts as
            // shown.
            if (const auto *code = std::get_if<MarkdownCode>(&item.value))
                shows = shows || code->code.contains(shown);
            if (item.text())
                shows = shows || item.text()->plainText().contains(shown);
        }
        QCOMPARE(found, tables);
        // The row at the cap gives no text to look for; its table count is the whole check.
        QVERIFY(shown.isEmpty() || shows);
    }

    // A table over either cap with more rows than the cell cap is still over it once narrowed to one
    // column: the full compile and a streamed reply's end both finish (a hang fails by the test's
    // time-out) and show its source, and what comes after it.
    void tableOfMoreRowsThanTheCapFinishes_data() {
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("rows");
        const int cells = int(detail::kMaxTableCells);
        // One column more than the cap, so these tables are turned away for their width before
        // their cells matter.
        const int wide = int(detail::kMaxTableColumns) + 1;
        // With the header, one column and this many body rows make one cell more than the cap.
        QTest::newRow("one column, one cell over") << 1 << cells;
        QTest::newRow("one column, far over") << 1 << 3 * cells;
        // Narrowing four columns to one still leaves a cell for each of the cells + 1 rows. A
        // compiler that narrowed and tried again until the table fitted would not end.
        QTest::newRow("four columns, one cell over once narrowed") << 4 << cells;
        QTest::newRow("over the column cap, one cell over") << wide << cells;
        QTest::newRow("over the column cap, far over") << wide << 3 * cells;
    }
    void tableOfMoreRowsThanTheCapFinishes() {
        QFETCH(int, columns);
        QFETCH(int, rows);
        const QString header = QStringLiteral("|") + QStringLiteral("h|").repeated(columns);
        const QString delimiter = QStringLiteral("|") + QStringLiteral("-|").repeated(columns);
        QString markdown = QStringLiteral("Before\n\n") + header + u'\n' + delimiter + u'\n';
        // A row is four characters long, "|r|" and its line break; the 16 leave room for the
        // ending. The longest case adds three times the cap in rows, so the text is given its
        // space once.
        markdown.reserve(markdown.size() + 4 * rows + 16);
        for (int row = 0; row < rows; ++row)
            markdown += QStringLiteral("|r|\n");
        markdown += QStringLiteral("\nafter");

        const MarkdownItems full = compile(markdown);
        QVERIFY(std::none_of(full.begin(), full.end(), [](const MarkdownItem &item) {
            return std::holds_alternative<MarkdownTable>(item.value);
        }));
        QString texts;
        for (const auto &item : full) {
            if (item.text())
                texts += item.text()->plainText() + u'\n';
        }
        // The delimiter row must be the written one at its full width: a narrowed table's would be
        // shorter.
        QVERIFY(texts.contains(header + u'\n' + delimiter + QStringLiteral("\n|r|\n|r|\n")));
        // The line break is the one added after each item above, so this says that "after" is the
        // end of the last text.
        QVERIFY(texts.endsWith(QStringLiteral("after\n")));

        // finish() gets the whole text without any earlier piece, and it has to arrive at the same
        // items as the full compile, fallback included.
        StreamingMarkdownCompiler streaming(MarkdownCompiler({}), MarkdownOptions{});
        QVERIFY(streaming.finish(markdown).items() == full);
    }

    // The parser's memory: blocks of each size, many slabs' worth, keep their bytes apart; a block
    // taken again, its slab's or the heap's, is zeroed; a resized block keeps its bytes.
    void parserMemoryKeepsBlocksApart_data() {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("resizedTo");
        QTest::newRow("one byte") << 1 << 8;
        QTest::newRow("a delimiter run's") << 40 << 40;
        QTest::newRow("largest cut from slabs, grown to the heap") << 48 << 300;
        QTest::newRow("smallest from the heap, shrunk") << 49 << 16;
        QTest::newRow("from the heap, grown") << 300 << 5000;
    }
    void parserMemoryKeepsBlocksApart() {
        QFETCH(int, size);
        QFETCH(int, resizedTo);
        detail::ParserMemory memory;
        const auto fill = [](void *block, int n, int bytes) {
            // The value runs from 1 to 251: it fits a byte, differs between neighbouring blocks
            // and is never 0, so old contents cannot be taken for a zeroed block.
            std::memset(block, n % 251 + 1, size_t(bytes));
        };
        const auto holds = [](const void *block, int n, int bytes) {
            const auto *at = static_cast<const unsigned char *>(block);
            return std::all_of(at, at + bytes, [n](unsigned char c) { return c == n % 251 + 1; });
        };
        // Three times round: the slabs freed or kept between rounds are cut again.
        for (int round = 0; round < 3; ++round) {
            // The blocks are all held at once, so an overlap between two of them shows as a wrong
            // byte in one.
            std::vector<void *> blocks(4000);
            for (int n = 0; n < int(blocks.size()); ++n) {
                blocks[n] = memory.allocate(size_t(size));
                const auto *bytes = static_cast<const unsigned char *>(blocks[n]);
                // From the second round on, memory is being reused, and stale bytes of the last
                // round would be seen here.
                QVERIFY(std::all_of(bytes, bytes + size, [](unsigned char c) { return c == 0; }));
                fill(blocks[n], n, size);
            }
            // Every other block back, the rest resized, then all back in another order.
            for (int n = 0; n < int(blocks.size()); n += 2)
                memory.release(std::exchange(blocks[n], nullptr));
            for (int n = 1; n < int(blocks.size()); n += 2) {
                // Resizing may move the block, so the returned pointer replaces the old one, which
                // must not be used again.
                blocks[n] = memory.resize(blocks[n], size_t(resizedTo));
                // Only the bytes that fit both sizes can survive: 16 of 49 when shrinking, and all
                // 300 when growing to 5000.
                QVERIFY2(holds(blocks[n], n, std::min(size, resizedTo)), qPrintable(QString::number(n)));
                fill(blocks[n], n, resizedTo);
            }
            // A second pass once every resize is done, since a later resize could have written
            // over a block that was checked earlier.
            for (int n = 1; n < int(blocks.size()); n += 2)
                QVERIFY(holds(blocks[n], n, resizedTo));
            // The even places were set to null when their blocks went back, so release() is given
            // null for them here and has to accept it.
            for (int n = int(blocks.size()) - 1; n >= 0; --n)
                memory.release(blocks[n]);
        }
    }

    // A paragraph or heading over the size cap shows as written, each line without the white space
    // around it, wherever it stands; one under the cap is styled.
    void blockOverTheCapShowsAsWritten_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("linePrefix"); // empty: the text is one line
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("asWritten");
        // Lines of 28 bytes, 33 with the spaces around them and their line break in a paragraph, 29
        // with the space that joins them on one line.
        const int cap = int(detail::kMaxStyledParagraph);
        // The division rounds down; the ten lines on top put the text clearly over the cap in both
        // layouts, on many lines and on one.
        const int over = cap / 29 + 10;
        const QString next = QStringLiteral("\n\nafter");
        // Well below the cap, so its lines are styled and the asterisks and link syntax disappear
        // from the text.
        QTest::newRow("paragraph under the cap") << ""
                                                 << "\n"
                                                 << cap / 33 - 10 << next << false;
        QTest::newRow("paragraph over it") << ""
                                           << "\n"
                                           << over << next << true;
        QTest::newRow("heading") << "# "
                                 << "" << over << next << true;
        // The quote mark stands before each later line and must not appear in the shown text.
        QTest::newRow("in a quote") << "> "
                                    << "\n> " << over << next << true;
        QTest::newRow("in a list item") << "- "
                                        << "\n  " << over << next << true;
        // The parser makes the block of a last line only once the line is complete.
        QTest::newRow("one line, not complete") << ""
                                                << "" << over << "" << true;
        QTest::newRow("heading, not complete") << "## "
                                               << "" << over << "" << true;
    }
    void blockOverTheCapShowsAsWritten() {
        QFETCH(QString, before);
        QFETCH(QString, linePrefix);
        QFETCH(int, lines);
        QFETCH(QString, after);
        QFETCH(bool, asWritten);
        QStringList written;
        // The number is padded to three digits and starts again after 999, which keeps the lines
        // equally long. Each has emphasis and a link, so styled text can be told from text as
        // written.
        for (int n = 0; n < lines; ++n)
            written << QStringLiteral("*w%1* [l](u) x x x x x x x x").arg(n % 1000, 3, 10, QLatin1Char('0'));
        const bool oneLine = linePrefix.isEmpty();
        // What should be shown: the lines joined without the extra spaces that the Markdown below
        // puts around its line breaks.
        const QString content = written.join(oneLine ? QLatin1String(" ") : QLatin1String("\n"));
        // Two spaces go before each break and two after the prefix. The ones before it would ask
        // for a hard break in styled text; as written, they are trimmed along with the indent.
        const QString markdown =
            before +
            (oneLine ? content : written.join(QStringLiteral("  ") + linePrefix + QStringLiteral("  "))) +
            after;
        QString shown;
        for (const auto &item : compile(markdown))
            shown += item.text() ? item.text()->plainText() : QString();
        // A quoted line's quote tab, an item's later line's indent.
        shown.replace(QRegularExpression(QStringLiteral("\n\t+")), QStringLiteral("\n"));
        // The content still has its asterisks and brackets, so finding it means that nothing was
        // styled, and not finding it in the row under the cap means that the text was.
        QCOMPARE(shown.contains(content), asWritten);
        // With nothing after the block, its own last characters must be there, which shows that
        // the end was not cut off.
        QVERIFY(shown.endsWith(after.isEmpty() ? content.right(10) : QStringLiteral("after")));
    }

    // Spans style the text of all their descendants, however deep: each character carries the
    // traits of every emphasis, strong and strikethrough around it and the link it lies in, read
    // straight from the parser's tree.
    void spanStylesFollowEveryAncestor() {
        // Single and double markers, link halves and code marks, put together at random, give
        // unmatched and overlapping delimiters that nobody would write out by hand.
        const QStringList pieces{"*", "**",  "_", "__", "~~", "`", "[", "](https://x.test/p)",
                                 "a", "b c", "\n"};
        // The seed is fixed, so each run tries the same texts and a failure can be repeated.
        QRandomGenerator random(19);
        for (int round = 0; round < 300; ++round) {
            // Starts with a letter, so the first piece cannot open a list or another block.
            QString markdown = QStringLiteral("a");
            for (int i = 0; i < 40; ++i) {
                markdown += pieces.at(random.bounded(int(pieces.size())));
                if (markdown.endsWith(QLatin1Char('\n')))
                    markdown += QLatin1Char('a'); // no block starts, no blank lines: one paragraph
            }
            const bool heading = round % 5 == 0;
            // A heading ends with its line, so the breaks become spaces to keep the text in one
            // block.
            if (heading)
                markdown = QStringLiteral("## ") + markdown.replace(QLatin1Char('\n'), QLatin1Char(' '));
            QString expected, actual;
            expectedTraits(markdown, &expected);
            const auto items = compile(markdown);
            for (const auto &item : items) {
                // The text is used without a check, as these inputs hold no images, tables or code
                // blocks that would give another kind of item.
                item.text()->forEachRun([&](QStringView text, const SharedAttributes &a) {
                    // A heading's weight is bold everywhere and says nothing about its spans, so
                    // it is left out, as expectedTraits() does on its side.
                    const QString traits =
                        traitsOf(a->font->italic, a->font->weight == QFont::Bold && !heading,
                                 a->strikethrough, a->font->monospaced, a->link);
                    for (qsizetype i = 0; i < text.size(); ++i)
                        actual += text.at(i) + traits;
                });
            }
            // The message holds the generated Markdown because the round alone would not tell a
            // reader which text failed.
            QVERIFY2(
                actual == expected,
                qPrintable(QStringLiteral("%1\nexpected %2\nactual   %3").arg(markdown, expected, actual)));
        }
    }

    void untrustedNestingDoesNotExhaustTheStack_data() {
        QTest::addColumn<QString>("markdown");
        // A quote inside a quote 16,000 times over. A walk that calls itself for each level would
        // need as many stack frames.
        QTest::newRow("quotes") << QString(16000, QLatin1Char('>')) + QStringLiteral(" deep");
        QString lists;
        // Each item is indented two spaces more than the last and so lies inside it, 3000 levels
        // down. The indents alone come to about nine million characters, so slow handling of them
        // shows as well.
        for (int i = 0; i < 3000; ++i)
            lists += QString(i * 2, QLatin1Char(' ')) + QStringLiteral("- x\n");
        QTest::newRow("lists") << lists;
        // Matching runs of 6000 asterisks make thousands of nested spans around one letter, and
        // each adds to the letter's style.
        QTest::newRow("emphasis") << QString(6000, QLatin1Char('*')) + QStringLiteral("x") +
                                         QString(6000, QLatin1Char('*'));
        // A link cannot hold another link, so the innermost pair becomes one and the other
        // brackets remain as text around it.
        QTest::newRow("links") << QStringLiteral("[").repeated(5000) + QStringLiteral("x") +
                                      QStringLiteral("](https://x.test)").repeated(5000);
    }
    void untrustedNestingDoesNotExhaustTheStack() {
        QFETCH(QString, markdown);
        // Returning at all is the main result here: running out of stack would end the process
        // before the checks.
        const auto items = compile(markdown);
        // However deep the nesting, it is text throughout and joins into a single item.
        QCOMPARE(items.size(), 1);
        // The innermost text must survive: "deep" in the row of quotes, "x" in the others.
        QVERIFY(items.first().text()->plainText().contains(QLatin1Char('x')) ||
                items.first().text()->plainText().contains(QStringLiteral("deep")));
    }
};

VANTREL_GUI_TEST_CLASS(MarkdownCompilerTest)
#include "MarkdownCompilerTest.moc"
