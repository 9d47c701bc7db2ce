#include "Support/TestMain.h"

#include "MarkdownReplyShapes.h"

#include "TVKMarkdown/MarkdownDocument.h"
#include "TVKMarkdown/StreamingMarkdownCompiler.h"

#include <QRandomGenerator>
#include <QTest>

using namespace TVKMarkdown;

namespace {

// Replies as they stream, and constructs whose meaning changes as more text arrives.
const char *const kCorpus[] = {
    // A realistic reply: headings, paragraphs, lists, code, a table, a quote, an image, links.
    "## Setting up\n\nFirst, install the *package*:\n\n```bash\npip install requests\n```\n\nThen:\n\n"
    "1. Open the **file**.\n2. Add the `import` line.\n   - nested note\n   - another one\n3. Run it.\n\n"
    "| Option | Meaning |\n|:--|--:|\n| `-v` | verbose |\n| `-q` | quiet, silent |\n\n"
    "> Note: see [the docs](https://docs.example.test/a) for more.\n\n"
    "![diagram](https://img.example.test/d.png \"Flow\")\nAfter the image.\n\n---\n\nDone \"quoted\" -- "
    "ok.\n",
    // Reference definitions reach back to earlier paragraphs.
    "See [the guide][g] and [x].\n\nMore text.\n\n[g]: https://g.example.test\n[x]: https://x.example.test "
    "\"X\"\n\nEnd [g].\n",
    // Lazy continuation and quotes.
    "> quoted line\nlazy continuation\n\n> second quote\n\nplain\n> not lazy\n",
    // Nested lists, loose lists, lists continued after blank lines, list kinds switching.
    "- a\n\n- b\n  - c\n\n    indented para\n\n- d\n\n* other list\n\n10. ten\n11. eleven\n\n1) "
    "paren\n\ntext\n",
    // Open fences, fences that stop being fences, code with reference-like lines.
    "para\n```\ncode\n\n\n```\n\n```py\nx = a[1:]:\n\n~~~\nstill code\n",
    "intro\n\n```x`\nnot a fence\n\n````\nlong fence\n```\n````\nafter\n",
    // Tables growing row by row, a table after text, setext headings, hard breaks, HTML blocks.
    "text\n| a | b |\n|---|---|\n| 1 | 2 |\n| 3 | 4 |\n\nHeading\n===\n\nsub\n---\n\nline  "
    "\nbreak\\\nend\n\n<div>\nhtml\n\n</div>\n\n<!-- c -->\n",
    // Images next to breaks, right-to-left text, emphasis across lines.
    "a\n![i](https://x.test/i.png)\n\n![j](https://x.test/j.png)\nb\n\n\u05E9\u05DC\u05D5\u05DD "
    "*\u05E2\u05D5\u05DC\u05DD\nnext* line\n\n- \u0645\u0631\u062D\u0628\u0627\n",
    // Items of a growing list: a marker line that turns into a lazy continuation, nested items,
    // code inside items, numbers that widen the markers, a list kind change ending the list.
    "- one\n- two\n--\n- three\n  - deep\n  ```\n  code\n  ```\n- - -\n\n8. x\n9. y\n10. z\n11) other\n",
    // A table growing row by row, rows of other widths, a table ended by a quote, one after text.
    "intro\n\n| a | b |\n|:-|-:|\n| 1 | 2 |\n| 3 |\n| 4 | 5 | 6 |\nno pipes\n> quote\n\n| x |\n|---|\n| y "
    "|\n\n| z |\n",
    // Tables carved from the end of a paragraph of several lines, where the parser's line numbers
    // go wrong.
    "\n|#\t>\n`\n:\n-|!-\n\nfirst line\nsecond line\n| a | b |\n|---|---|\n| 1 | 2 |\n\nnext\n",
    // Quoted lines after breaks, lists in quotes and quotes in items; items that are empty or start
    // with code, and text after code in an item.
    "> one\ntwo  \nthree\n> - a\n> - b\n\n- > q\n  lazy\n1. ```\n   c\n   ```\n   after\n2.\n3. > > x\n",
    // Later lines of items: after a lazy line, a hard break and a soft one, a second paragraph, a
    // quote in an item, a nested item's, an item's in a quote.
    "- a\nlazy\n  b  \n  c\n\n  second\n  > q\n  > r\n- d\n  - e\n    f\n\n> 1. g\n>    h\n",
    // Blocks that start with characters that could start a list item after a list.
    "- x\n\n-\n\n- y\n\n2\n\n+ z\n\n* * *\n\n#not heading\n\n# heading\n\n1. a\n\n2. b\n\n3. c\n",
    // A definition that comes last: the kept paragraph takes its new text in place, and the list
    // after it, whose one link has no text, is joined again after that paragraph's new text.
    "[r]\n- [][r]\n\n[r]: /u",
    // A table row that would read as a definition out of the table, kept while a definition
    // further on is in force.
    "| a |\n|---|\n| b |\n[r]: /u\n\n[x]: /v\nnext\n\n[r]",
    // Definitions written last, after the blocks that name them: a title on the next line, a
    // destination on the next line, a label defined twice (the first wins), a line after them that
    // only starts like one, and a delimiter row that makes the line before it a table's header and
    // the definitions before that text again; then more, with other line ends.
    "See [a], [b][] and [c][a]; [not one], ![i][b].\n\n| x |\n|---|\n| [a] |\n\n[a]: https://a.test/1 "
    "\"A\"\n[b]:\nhttps://b.test\n\"B title\"\n[a]: https://a.test/second\n[c]: <https://c.test/x y>\n"
    "[not one\n[d] | e\n|---|---|\n[a]: /after\n\n[b]: https://b.test/2\n[A]: https://a.test/3\r\n"
    "[c]: /c 'C'\r[e\n]: /e\n\n[e] [a]\n",
};

QString describeDifference(const MarkdownItems &a, const MarkdownItems &b) {
    auto text = [](const MarkdownItems &items) {
        QStringList parts;
        for (const auto &item : items)
            parts << (item.text() ? item.text()->plainText()
                                  : QStringLiteral("<%1>").arg(item.value.index()));
        return parts.join(QStringLiteral(" | "));
    };
    return QStringLiteral("streamed: %1\nfull:     %2").arg(text(a), text(b));
}

// Feeds every prefix of text in steps and compares each update with a full compile; the items an
// update calls unchanged are those of the update before.
bool streamsLikeFullCompile(const QString &text, qsizetype step, qsizetype from, QString *failure);

bool streamsLikeFullCompile(const QString &text, qsizetype step, QString *failure) {
    return streamsLikeFullCompile(text, step, 0, failure);
}

// The same from `from` characters on, the text before given in one update.
bool streamsLikeFullCompile(const QString &text, qsizetype step, qsizetype from, QString *failure) {
    const MarkdownCompiler compiler({});
    const MarkdownOptions options;
    StreamingMarkdownCompiler streaming(compiler, options);
    MarkdownItems previous;
    for (qsizetype length = from;; length = qMin(length + step, text.size())) {
        const QString prefix = text.left(length);
        const MarkdownResult result = streaming.update(prefix);
        const MarkdownItems streamed = result.items();
        const MarkdownItems full = compiler.result(prefix, options).items();
        if (!(streamed == full)) {
            *failure = QStringLiteral("prefix of %1 characters:\n%2\n%3")
                           .arg(length)
                           .arg(prefix, describeDifference(streamed, full));
            return false;
        }
        const qsizetype unchanged = result.unchangedCount();
        if (unchanged > previous.size() || !(streamed.first(unchanged) == previous.first(unchanged))) {
            *failure = QStringLiteral("prefix of %1 characters: %2 items called unchanged:\n%3\n%4")
                           .arg(length)
                           .arg(unchanged)
                           .arg(prefix, describeDifference(streamed, previous));
            return false;
        }
        previous = streamed;
        if (length == text.size())
            return true;
    }
}

} // namespace

class StreamingMarkdownCompilerTest : public QObject {
    Q_OBJECT
private slots:
    void everyPrefixCompilesLikeTheWholeText_data() {
        QTest::addColumn<QString>("text");
        int index = 0;
        for (const char *text : kCorpus)
            QTest::addRow("corpus %d", index++) << QString::fromUtf8(text);
    }
    void everyPrefixCompilesLikeTheWholeText() {
        QFETCH(QString, text);
        QString failure;
        QVERIFY2(streamsLikeFullCompile(text, 1, &failure), qPrintable(failure));
    }

    // Truncated and spliced pieces of the corpus, streamed in uneven steps: a fixed seed, so a
    // failure repeats.
    void splicedTextsStreamLikeFullCompiles() {
        QRandomGenerator random(20261213);
        const int pieces = int(std::size(kCorpus));
        for (int round = 0; round < 25; ++round) {
            QString text;
            for (int part = 0; part < 4; ++part) {
                const QString source = QString::fromUtf8(kCorpus[random.bounded(pieces)]);
                const qsizetype from = random.bounded(int(source.size()));
                text += source.mid(from, random.bounded(1, 120));
            }
            QString failure;
            QVERIFY2(streamsLikeFullCompile(text, random.bounded(1, 5), &failure), qPrintable(failure));
        }
    }

    // Random text over the characters Markdown gives meaning to.
    void randomMarkupStreamsLikeFullCompiles() {
        const QString alphabet = QStringLiteral("-*_`~>#|[]()!:=+.1 \t\n\n\n\nab\u05D0");
        QRandomGenerator random(7);
        for (int round = 0; round < 25; ++round) {
            QString text;
            for (int i = 0; i < 120; ++i)
                text += alphabet.at(random.bounded(int(alphabet.size())));
            QString failure;
            QVERIFY2(streamsLikeFullCompile(text, random.bounded(1, 4), &failure), qPrintable(failure));
        }
    }

    // Replies shaped like real answers, and the inputs the compiler must stay bounded on, at small
    // sizes.
    void replyShapesStreamLikeFullCompiles_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("from"); // the text before it given in one update
        for (const auto shape : MarkdownReplyShapes::kShapes)
            QTest::newRow(MarkdownReplyShapes::shapeName(shape))
                << MarkdownReplyShapes::reply(shape, 2500) << 3 << 0;
        // Dense emphasis is made of what the other rows stream already; only its size is hostile,
        // and its links make every compile of it slow here.
        for (const auto kind : MarkdownReplyShapes::kHostile) {
            if (kind != MarkdownReplyShapes::Hostile::RaggedTable &&
                kind != MarkdownReplyShapes::Hostile::DenseEmphasis)
                QTest::newRow(MarkdownReplyShapes::hostileName(kind))
                    << MarkdownReplyShapes::hostile(kind, 3000) << 5 << 0;
        }
        // A table that passes the cap while its rows stream in.
        QString table = QStringLiteral("|") + QStringLiteral(" h |").repeated(400) + QStringLiteral("\n|") +
                        QStringLiteral("-|").repeated(400) + QLatin1Char('\n');
        for (int row = 0; row < 260; ++row)
            table += QStringLiteral("| %1 |\n").arg(row);
        QTest::newRow("table over the cap") << table + QStringLiteral("\nafter") << 40 << 0;
        // A table over the column cap whose short rows would bring it to the cell cap and past it,
        // long enough by then to stream on unparsed as its source lines.
        QString wide = QStringLiteral("|") + QStringLiteral(" c |").repeated(4000) + QStringLiteral("\n|") +
                       QStringLiteral("---|").repeated(4000) + QLatin1Char('\n');
        const int nearCap = int(wide.size());
        for (int row = 0; row < 40; ++row)
            wide += QStringLiteral("| row %1, a few words wide |\n").arg(row);
        QTest::newRow("wide table at the cap") << wide << 7 << nearCap + 20 * 28;
        // Past the cap, each row begins with a pipe alone, which ends the table until more follows,
        // and a line that would go on with a paragraph may still end the table.
        QString pastCap = wide;
        for (int row = 0; row < 8; ++row)
            pastCap += QStringLiteral("| r%1 |\n").arg(row);
        pastCap += QStringLiteral("2. not a row\n| r8 |\n|\n| r9 |\n");
        QTest::newRow("wide table past the cap, row by row") << pastCap << 1 << int(wide.size());
        // A header over the column cap with its delimiter row written under it, and a line under
        // it that makes no table.
        const QString wideHeader =
            QStringLiteral("|") + QStringLiteral(" c |").repeated(2100) + QLatin1Char('\n');
        QTest::newRow("wide header, delimiter row written")
            << wideHeader + QStringLiteral("|") + QStringLiteral("---|").repeated(2100) +
                   QStringLiteral("\n| r |\n\nnext")
            << 97 << int(wideHeader.size()) - 20;
        QTest::newRow("wide line in a code block")
            << QStringLiteral("```\n") + wideHeader + QStringLiteral("|---|\n```\nafter") << 3
            << int(wideHeader.size()) - 5;
        // Paragraphs past the size at which their end shows unstyled, made of marks that style
        // nothing, so every prefix reads as a full compile reads it: no space or line break is
        // lost where the styled part ends.
        QTest::newRow("mismatched emphasis, long") << QStringLiteral("*a_ ").repeated(9 * 1024) << 1000 << 0;
        QTest::newRow("mismatched emphasis lines, long")
            << QStringLiteral("*a_ a_\n").repeated(5300) << 700 << 0;
        // Quotes whose every line opens the innermost one, shallow and past the depth at which they
        // render flat, holding blocks of every kind; then lines that open fewer of them: blank,
        // lazy, a block of its own, or a tab after a mark.
        const QString quoted = QStringLiteral(
            "para *one*\nand [x]\n\n- item\n  - nested\n\n```py\ncode\n```\n\n| t | u |\n|---|---|\n| 1 | 2 "
            "|\n\n"
            "> inner\n\n- [ ] task\n- [x] done\n\n    indented\n\n<div>\nhtml\n</div>\n\nend ~~x~~\n");
        auto nested = [&](int depth, const QString &tail) {
            QString text = QStringLiteral("[x]: https://x.example.test\n\nbefore\n\n");
            for (const QStringView line : QStringView(quoted).split(QLatin1Char('\n')))
                text += QStringLiteral("> ").repeated(depth - 1) + QStringLiteral(">") +
                        (line.isEmpty() ? QString() : QStringLiteral(" ") + line.toString()) +
                        QLatin1Char('\n');
            return text + tail;
        };
        const QString fewerMarks = QStringLiteral("lazy line\n> >\n> > back\n>\tx\n\nafter\n");
        QTest::newRow("quote, lines open it") << nested(2, fewerMarks) << 2 << 0;
        QTest::newRow("quotes past the flat depth") << nested(33, fewerMarks) << 11 << 0;
        QTest::newRow("quotes past the flat depth, CRLF")
            << nested(33, QStringLiteral("> [y]: /y\n> [y]\n"))
                   .replace(QLatin1Char('\n'), QStringLiteral("\r\n"))
            << 13 << 0;
        // Items nested five deep whose lines grow long enough that the lists around them keep only
        // their new lines, then end, one level after another: each must be parsed again from
        // before those lines. Streamed coarsely, then line by line from where the items end, with
        // lone carriage returns too.
        QString longItems = QStringLiteral("- top\n  - a\n    - b\n      - c\n        - d, with a fence:\n");
        longItems += QStringLiteral("          ```\n          code\n          ```\n");
        for (int line = 0; line < 800; ++line)
            longItems += QStringLiteral("          line %1 of d, *words* that go on\n").arg(line);
        const int itemsEnd = int(longItems.size());
        longItems += QStringLiteral("        - d2, the next item\n          its second line\n"
                                    "      - c2 back a level\n\n        after a blank line\n"
                                    "  - a2 much further out\n- second top\n\nafter the list\n");
        QTest::newRow("long nested items that end") << longItems << 97 << 0;
        QTest::newRow("long nested items that end, line by line") << longItems << 1 << itemsEnd - 400;
        QTest::newRow("long nested items that end, CR")
            << QString(longItems).replace(QLatin1Char('\n'), QLatin1Char('\r')) << 1 << itemsEnd - 400;
        // Items that the start of the next one ends, beside lines that only look like a start.
        QTest::newRow("items ended by the next one")
            << QStringLiteral("- a\nlazy\n- b\n  - nested\n- c\n\n  more of c\n- d\n-x\n- - -\n- [ ] task\n"
                              "- e\n* star\n1. one\n2. two\n\n3. three\n   ```\n   code\n4. four\n"
                              "10) paren\n11) next\n1.5 not an item\n- 2nd\n")
            << 1 << 0;
        // More blocks name the definitions being written than the parses kept of them: some are
        // compiled afresh on every update; one links to a plain address beside them.
        QString named = QStringLiteral("[x](https://label-0.invalid/) [a] [b]\n\n");
        for (int n = 0; n < 70; ++n)
            named += QStringLiteral("%1 [a] and [b][]\n\n").arg(n);
        const int definitionsAt = int(named.size());
        named += QStringLiteral("[a]: https://a.test/x \"A\"\n[b]: /b\n[a]: /second\n");
        QTest::newRow("many blocks name the definitions") << named << 1 << definitionsAt;
        // Lines may end with \r\n or a lone \r too, which the parser takes as line ends.
        for (const auto shape :
             {MarkdownReplyShapes::Shape::HowTo, MarkdownReplyShapes::Shape::TablesAfterLists}) {
            const QString reply = MarkdownReplyShapes::reply(shape, 2000);
            QTest::addRow("%s, CRLF", MarkdownReplyShapes::shapeName(shape))
                << QString(reply).replace(QLatin1Char('\n'), QStringLiteral("\r\n")) << 3 << 0;
            QTest::addRow("%s, CR", MarkdownReplyShapes::shapeName(shape))
                << QString(reply).replace(QLatin1Char('\n'), QLatin1Char('\r')) << 3 << 0;
        }
    }
    void replyShapesStreamLikeFullCompiles() {
        QFETCH(QString, text);
        QFETCH(int, step);
        QFETCH(int, from);
        QString failure;
        QVERIFY2(streamsLikeFullCompile(text, step, from, &failure), qPrintable(failure));
    }

    // Random replies made of the pieces Markdown's blocks and inlines are written with: lists and
    // quotes nested by indentation, fences, tables, HTML, definitions and the links that name them.
    void randomPiecesStreamLikeFullCompiles() {
        const QStringList pieces{"- ",
                                 "* ",
                                 "+ ",
                                 "1. ",
                                 "2) ",
                                 "> ",
                                 "```",
                                 "~~~",
                                 "| a | b |",
                                 "|---|---|",
                                 "| 1 |",
                                 "---",
                                 "===",
                                 "[x]: /u",
                                 "[y]: <a b> \"t\"",
                                 "[x]",
                                 "[y][x]",
                                 "[X][]",
                                 "<!-- ",
                                 "-->",
                                 "<div>",
                                 "</div>",
                                 "\n",
                                 "\n\n",
                                 "    ",
                                 "  ",
                                 "#",
                                 "## ",
                                 "*",
                                 "**",
                                 "_",
                                 "`",
                                 "a",
                                 "b c",
                                 "\t",
                                 "![i](https://x.test/i.png)",
                                 "[l](https://x.test)",
                                 "\u05D0",
                                 "2",
                                 "-",
                                 ":",
                                 "\n   - ",
                                 "\n  ",
                                 "\n   ",
                                 "\n    ",
                                 "\n1. ",
                                 "\n- ",
                                 "\n   ```\n",
                                 "\n   > ",
                                 "\n      ",
                                 "\n     - ",
                                 "\n\n   "};
        QRandomGenerator random(20261214);
        for (int round = 0; round < 60; ++round) {
            QString text;
            for (int i = random.bounded(5, 60); i > 0; --i)
                text += pieces.at(random.bounded(int(pieces.size())));
            QString failure;
            QVERIFY2(streamsLikeFullCompile(text, random.bounded(1, 6), &failure), qPrintable(failure));
        }
    }

    // The parser says which blocks are whole: a block a complete line closed is kept, whatever
    // characters it holds or starts the next block; a list only once the line after it can no
    // longer become one of its items. Each update parses the text after the cut only.
    void keepsTheBlocksTheParserClosed_data() {
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QString>("open");
        QTest::newRow("bold note after a list") << "- one\n- two\n\n"
                                                << "**Note:** it grows";
        QTest::newRow("ordered list after a bullet list") << "- one\n- two\n\n"
                                                          << "1. step";
        QTest::newRow("code with ]: inline") << "Loop over `items[1:]:` first.\n"
                                             << "\nThen `d[k]: v`";
        QTest::newRow("fence with ]: in an item")
            << "1. Run:\n\n   ```py\n   for x in rows[1:]:\n   ```\n2. Then\n"
            << "3. Next";
        QTest::newRow("list right after a paragraph") << "Check these:\n- one\n"
                                                      << "- tw";
        QTest::newRow("paragraph right after a heading") << "## Setting up\n"
                                                         << "First, install\nthe";
        QTest::newRow("number after a bullet list") << "- one\n\n"
                                                    << "2";
        // These could still go on with the list.
        QTest::newRow("number after an ordered list") << ""
                                                      << "1. one\n\n2";
        QTest::newRow("bullet after a bullet list") << ""
                                                    << "- one\n\n-";
    }
    void keepsTheBlocksTheParserClosed() {
        QFETCH(QString, kept);
        QFETCH(QString, open);
        StreamingMarkdownCompiler streaming(MarkdownCompiler({}), MarkdownOptions{});
        const QString text = kept + open;
        for (qsizetype length = 0; length <= text.size(); ++length)
            streaming.update(text.left(length));
        QCOMPARE(streaming.committedLength(), kept.size());
        QVERIFY(streaming.update(text).items() == MarkdownCompiler({}).result(text, {}).items());
        QCOMPARE(streaming.parsedLength(), open.size());
    }

    // A definition anywhere in the reply gives the links that name it their destination, also in
    // blocks kept before it arrived; a definition is parsed once kept, not with every update.
    void definitionsReachKeptBlocks() {
        const QString text = QStringLiteral("See [the guide][g] and [x].\n\nNothing to name here.\n\n[g]: "
                                            "https://g.test/a \"A\"\n\nLast [g].\n\n");
        QString failure;
        QVERIFY2(streamsLikeFullCompile(text, 1, &failure), qPrintable(failure));
        // Kept blocks of other kinds before the definition are compiled again: not unchanged.
        const QString blocks =
            QStringLiteral("See [g].\n\n```\ncode\n```\n\n| a |\n|---|\n| [g] |\n\nMore [g] "
                           "text.\n\n[g]: https://g.test/a\n\nEnd.");
        QVERIFY2(streamsLikeFullCompile(blocks, 1, &failure), qPrintable(failure));
        StreamingMarkdownCompiler streaming(MarkdownCompiler({}), MarkdownOptions{});
        streaming.update(text.left(text.indexOf(QStringLiteral("[g]:"))));
        const qsizetype beforeDefinition = streaming.committedLength();
        QVERIFY(beforeDefinition > 0);
        const auto items = streaming.update(text).items();
        QVERIFY(items == MarkdownCompiler({}).result(text, {}).items());
        QCOMPARE(streaming.committedLength(), text.size() - 1);
        // The first paragraph's link opens the defined destination.
        std::optional<QUrl> link;
        items.first().text()->forEachRun([&link](QStringView run, const SharedAttributes &attributes) {
            if (run == u"the guide")
                link = attributes->link;
        });
        QCOMPARE(link, QUrl(QStringLiteral("https://g.test/a")));
    }

    // The last item of a list, while its lines stay inside it, is followed as a document of its
    // own: a long list nested in it keeps its finished items, and an update parses little.
    void nestedListKeepsItsFinishedItems() {
        QString text = QStringLiteral("1. Gather the files:\n");
        for (int n = 0; n < 200; ++n)
            text += QStringLiteral("   - file %1 from `data/%1.csv`\n").arg(n);
        QString failure;
        QVERIFY2(streamsLikeFullCompile(text, 7, text.size() - 200, &failure), qPrintable(failure));
        StreamingMarkdownCompiler streaming(MarkdownCompiler({}), MarkdownOptions{});
        streaming.update(text);
        streaming.update(text +
                         QStringLiteral("   - fi")); // the item's content parsed once, from here on followed
        const QString more = text + QStringLiteral("   - file 200 from `da");
        QVERIFY(streaming.update(more).items() == MarkdownCompiler({}).result(more, {}).items());
        QVERIFY2(streaming.parsedLength() < 100, qPrintable(QString::number(streaming.parsedLength())));
    }

    // A paragraph the reply ends in, grown long, shows its new text unstyled, an update parsing
    // only its new lines' beginnings; once it ends, or the reply is finished, it is styled as a
    // full compile styles it.
    void longParagraphIsStyledOnceItEnds() {
        QString paragraph;
        for (int n = 0; paragraph.size() < 40 * 1024; ++n)
            paragraph += QStringLiteral("Line %1 says that *each* step writes `out/%1.log`.\n").arg(n);
        const MarkdownCompiler compiler({});
        StreamingMarkdownCompiler streaming(compiler, MarkdownOptions{});
        for (qsizetype length = 4096; length < paragraph.size(); length += 4096)
            streaming.update(paragraph.left(length));
        const QString grown = paragraph + QStringLiteral("More *text*");
        const QString shown = streaming.update(grown).items().last().text()->plainText();
        QVERIFY(streaming.parsedLength() < 200);
        QVERIFY(shown.endsWith(QStringLiteral("More *text*")));
        QVERIFY(streaming.finish(grown).items() == compiler.result(grown, {}).items());

        // Lines that end the paragraph or change it.
        for (const QString &next :
             {QStringLiteral("\n\nAfter it."), QStringLiteral("\n# Heading"), QStringLiteral("\n---\n"),
              QStringLiteral("\n- item\n"), QStringLiteral("\n|-|\n")}) {
            StreamingMarkdownCompiler again(compiler, MarkdownOptions{});
            for (qsizetype length = 4096; length < paragraph.size(); length += 4096)
                again.update(paragraph.left(length));
            again.update(paragraph);
            const QString text = paragraph + QStringLiteral("last line") + next;
            QVERIFY2(again.update(text).items() == compiler.result(text, {}).items(), qPrintable(next));
        }
    }

    // A paragraph past the size at which styling stops shows as written, each line without the
    // white space around it; streamed, every update from the one that passes the size on reads as a
    // full compile, and so does the finished reply.
    void paragraphPastTheCapShowsAsWritten() {
        const MarkdownCompiler compiler({});
        QString paragraph;
        for (int n = 0; paragraph.size() < detail::kMaxStyledParagraph + 8 * 1024; ++n)
            paragraph += QStringLiteral("  Line %1 says that *each* step writes `out/%1.log`.  \n").arg(n);
        auto shown = [](const MarkdownItems &items) { return items.first().text()->plainText(); };
        QVERIFY(!shown(compiler.result(paragraph.left(detail::kMaxStyledParagraph - 100), {}).items())
                     .contains(u"*each*"));
        QVERIFY(shown(compiler.result(paragraph, {}).items())
                    .startsWith(u"Line 0 says that *each* step writes `out/0.log`.\nLine 1 says"));

        StreamingMarkdownCompiler streaming(compiler, MarkdownOptions{});
        bool past = false;
        for (qsizetype length = 4096;; length = qMin(length + 1999, paragraph.size())) {
            const QString prefix = paragraph.left(length);
            const MarkdownItems full = compiler.result(prefix, {}).items();
            const MarkdownItems streamed = streaming.update(prefix).items();
            past = past || shown(full).contains(u"*each*");
            if (past)
                QVERIFY2(streamed == full, qPrintable(describeDifference(streamed, full).right(300)));
            if (length == paragraph.size())
                break;
        }
        QVERIFY(past);
        QVERIFY(streaming.finish(paragraph).items() == compiler.result(paragraph, {}).items());
    }

    // A table over the cap, long enough to go on as its source lines: a row as it begins, a pipe
    // alone, parses nothing, and a line that ends the table is parsed.
    void tablePastTheCapTakesItsRowsUnparsed() {
        QString text = QStringLiteral("|") + QStringLiteral(" c |").repeated(4000) + QStringLiteral("\n|") +
                       QStringLiteral("---|").repeated(4000) + QLatin1Char('\n');
        for (int row = 0; row < 200; ++row)
            text += QStringLiteral("| r%1 |\n").arg(row);
        const MarkdownCompiler compiler({});
        StreamingMarkdownCompiler streaming(compiler, MarkdownOptions{});
        streaming.update(text);
        for (const QString &more : {QStringLiteral("|"), QStringLiteral(" "), QStringLiteral("r200 |\n|  "),
                                    QStringLiteral("|\n- not a row")}) {
            text += more;
            QVERIFY2(streaming.update(text).items() == compiler.result(text, {}).items(), qPrintable(more));
            if (!more.endsWith(QStringLiteral("row")))
                QCOMPARE(streaming.parsedLength(), 0);
        }
    }

    // A fenced code block still open takes its content lines as they are: an update checks the new
    // lines for the closing fence and parses nothing.
    void openFenceIsFollowedLineByLine() {
        QString text = QStringLiteral(
            "Run this:\n\n```python\nfor row in rows[1:]:\n    print(row)  # *not* emphasis\n");
        const MarkdownCompiler compiler({});
        StreamingMarkdownCompiler streaming(compiler, MarkdownOptions{});
        streaming.update(text);
        for (const QString &more :
             {QStringLiteral("  x = `a`"), QStringLiteral("\n\n\t   y"), QStringLiteral("\n``"),
              QStringLiteral("`"), QStringLiteral("\n\nAfter.")}) {
            text += more;
            const auto items = streaming.update(text).items();
            QVERIFY2(items == compiler.result(text, {}).items(), qPrintable(more));
            // Until a line closes the fence.
            if (!text.endsWith(QStringLiteral("```")) && !text.endsWith(QStringLiteral("After.")))
                QCOMPARE(streaming.parsedLength(), 0);
        }
    }

    // A quote whose lines all open its innermost quote: each update parses that quote's content
    // alone, without the marks, however deep the quotes go.
    void deepQuoteParsesItsContentAlone() {
        const QString marks = QStringLiteral("> ").repeated(5000);
        const MarkdownCompiler compiler({});
        StreamingMarkdownCompiler streaming(compiler, MarkdownOptions{});
        QString text = QStringLiteral("Intro.\n\n") + marks + QStringLiteral("first line\n");
        streaming.update(text);
        for (const QString &more : {marks.left(3001), marks + QStringLiteral("*second*"),
                                    QStringLiteral("\n") + marks + QStringLiteral("> deeper\n")}) {
            text += more;
            QVERIFY2(streaming.update(text).items() == compiler.result(text, {}).items(),
                     qPrintable(more.right(9)));
            QVERIFY(streaming.parsedLength() < marks.size() / 2);
        }
    }

    void keepsTheBlocksBeforeASafeCut() {
        StreamingMarkdownCompiler streaming(MarkdownCompiler({}), MarkdownOptions{});
        streaming.update(QStringLiteral("one\n\ntwo\n\nthr"));
        QCOMPARE(streaming.committedLength(), QStringLiteral("one\n\ntwo\n").size());
        // A text that does not extend the last one starts afresh.
        const auto items = streaming.update(QStringLiteral("other")).items();
        QCOMPARE(items.size(), 1);
        QCOMPARE(items.first().text()->plainText(), QStringLiteral("other"));
        QCOMPARE(streaming.committedLength(), 0);
    }

    // A reply that is one long list or table keeps its finished items and rows: those that a
    // complete first line of the next one follows, or the start of the next item (its marker, a
    // space and a letter or digit); a partial "- -" could still end the list, a lone "-" too.
    void keepsFinishedItemsAndRowsOfTheLastBlock_data() {
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QString>("open");
        QTest::newRow("list") << "p\n\n- a\n- b\n"
                              << "- c\n";
        QTest::newRow("list, the next item started") << "p\n\n- a\n- b\n- c\n"
                                                     << "- d";
        QTest::newRow("list, a marker alone") << "- a\n"
                                              << "- b\n-";
        QTest::newRow("list, a break begun") << "- a\n"
                                             << "- b\n- -";
        QTest::newRow("list, a marker of another list") << "- a\n"
                                                        << "- b\n* c";
        QTest::newRow("ordered list") << "1. a\n2. b\n"
                                      << "3. c\n";
        QTest::newRow("ordered list, the next item started") << "1. a\n2. b\n"
                                                             << "3. c";
        QTest::newRow("loose item with code, the next one started")
            << "1. Run:\n\n   ```sh\n   make\n   ```\n\n"
            << "2. Then";
        QTest::newRow("table") << "| h |\n|---|\n| 1 |\n| 2 |\n"
                               << "| 3 |\n| 4";
    }
    void keepsFinishedItemsAndRowsOfTheLastBlock() {
        QFETCH(QString, kept);
        QFETCH(QString, open);
        StreamingMarkdownCompiler streaming(MarkdownCompiler({}), MarkdownOptions{});
        const MarkdownResult result = streaming.update(kept + open);
        QCOMPARE(streaming.committedLength(), kept.size());
        QVERIFY(result.items() == MarkdownCompiler({}).result(kept + open, {}).items());
    }
};

VANTREL_GUI_TEST_CLASS(StreamingMarkdownCompilerTest)
#include "StreamingMarkdownCompilerTest.moc"
