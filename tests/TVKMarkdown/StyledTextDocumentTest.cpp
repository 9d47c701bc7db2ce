#include "Support/LineBreaks.h"
#include "Support/TestMain.h"

#include "TVKMarkdown/MarkdownCompiler.h"
#include "TVKMarkdown/Views/StyledTextDocument.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QRegularExpression>
#include <QTest>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

using namespace TVKMarkdown;

namespace {

const LinkLook kLook{QColor(0, 122, 255), std::nullopt};

StyledText plain(const QString &text) {
    return StyledText(text, TextAttributes{});
}

StyledText bold(const QString &text) {
    TextAttributes a;
    FontSpec font;
    font.weight = QFont::Bold;
    a.font = font;
    return StyledText(text, a);
}

StyledText joined(StyledText a, const StyledText &b) {
    a.append(b);
    return a;
}

// The document as text: each block's format properties and each fragment's text and format.
QString dump(const QTextDocument &document) {
    QString out;
    QDebug debug(&out);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        debug << "block" << block.blockFormat().properties();
        for (auto it = block.begin(); !it.atEnd(); ++it)
            debug << it.fragment().text() << it.fragment().charFormat().properties();
    }
    return out;
}

const char documentReply[] =
    "## Setting up\n\nFirst, install the *package*:\n\n1. Open the **file**.\n2. Add the `import` "
    "line.\n   - nested note\n\n> Note: see [the docs](https://docs.example.test/a) for more.\n\n"
    "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D, a right-to-left line.\n\nDone.\n";

const char quotesAndLists[] = "> - a\n> - b\n>   more\n\n- > quoted item\n  > second line\n\n1. x\n   > q\n\n"
                              "> - > deep\n>   > deeper\n\nafter\n";

StyledText compiled(const QString &markdown) {
    const MarkdownItems items = MarkdownCompiler({}).result(markdown, {}).items();
    return items.isEmpty() || !items.first().isText() ? StyledText() : *items.first().text();
}

// `count` code units of `unit` repeated (letters and digits by default, between which no line may
// break).
QString unbroken(qsizetype count, QStringView unit = u"abcdefghijklmnopqrstuvwxyz0123456789") {
    QString text;
    while (text.size() < count)
        text += unit;
    return text.left(count);
}

qsizetype graphemes(const QString &text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() >= 0)
        ++count;
    return count;
}

// Where the text of a top-level bullet list's item starts.
qreal bulletIndent() {
    QTextDocument document;
    writeStyledText(document, {}, compiled(QStringLiteral("- a")), kLook);
    return document.begin().blockFormat().leftMargin();
}

} // namespace

class StyledTextDocumentTest : public QObject {
    Q_OBJECT

private slots:
    void firstDifference_data() {
        QTest::addColumn<StyledText>("a");
        QTest::addColumn<StyledText>("b");
        QTest::addColumn<qsizetype>("position");
        QTest::newRow("equal") << plain("abc") << plain("abc") << qsizetype(3);
        QTest::newRow("grown") << plain("abc") << plain("abcdef") << qsizetype(3);
        QTest::newRow("shrunk") << plain("abcdef") << plain("ab") << qsizetype(2);
        QTest::newRow("changed inside") << plain("abXdef") << plain("abYdef") << qsizetype(2);
        QTest::newRow("restyled tail")
            << joined(plain("ab"), plain("cd")) << joined(plain("ab"), bold("cd")) << qsizetype(2);
        QTest::newRow("empty") << StyledText() << plain("x") << qsizetype(0);
    }
    void firstDifference() {
        QFETCH(StyledText, a);
        QFETCH(StyledText, b);
        QFETCH(qsizetype, position);
        QCOMPARE(TVKMarkdown::firstDifference(a, b), position);
        QCOMPARE(TVKMarkdown::firstDifference(b, a), position);
    }

    // Written prefix by prefix, the document equals one written at once, and each write touched
    // only what changed: also where a line's markers and quote tabs come one after the other, and
    // where a quoted line follows the indent of the line before.
    void growingTextEqualsAFreshWrite_data() {
        QTest::addColumn<QString>("reply");
        QTest::newRow("reply") << QString::fromUtf8(documentReply);
        QTest::newRow("quotes and lists") << QString::fromUtf8(quotesAndLists);
    }
    void growingTextEqualsAFreshWrite() {
        QFETCH(QString, reply);
        QTextDocument growing;
        StyledText shown;
        for (qsizetype length = 1; length <= reply.size(); ++length) {
            const StyledText text = compiled(reply.left(length));
            const qsizetype expectedFrom = TVKMarkdown::firstDifference(shown, text);
            const DocumentUpdate update = writeStyledText(growing, shown, text, kLook);
            QCOMPARE(update.from, expectedFrom);
            QCOMPARE(update.removed, shown.length() - expectedFrom);
            shown = text;
            QTextDocument fresh;
            writeStyledText(fresh, {}, text, kLook);
            QCOMPARE(growing.toPlainText(), text.plainText());
            if (dump(growing) != dump(fresh))
                QFAIL(qPrintable(QStringLiteral("differs after %1 characters:\n%2\n%3")
                                     .arg(length)
                                     .arg(dump(growing), dump(fresh))));
        }
    }

    // An equal text leaves the document untouched.
    void equalTextWritesNothing() {
        QTextDocument document;
        const StyledText text = compiled(QStringLiteral("Some **bold** text.\n\nA second paragraph."));
        writeStyledText(document, {}, text, kLook);
        const int revision = document.revision();
        QVERIFY(writeStyledText(document, text, text, kLook).isEmpty());
        QCOMPARE(document.revision(), revision);
    }

    // Formats come from the attributes: bold, a link's anchor and colour, a right-to-left paragraph
    // aligned right absolutely, a list's hanging indent and tab stops.
    void formats() {
        QTextDocument document;
        const StyledText text = compiled(QString::fromUtf8(documentReply));
        writeStyledText(document, {}, text, kLook);
        auto fragmentWith = [&](const QString &needle) {
            for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
                for (auto it = block.begin(); !it.atEnd(); ++it)
                    if (it.fragment().text().contains(needle))
                        return it.fragment();
            return QTextFragment();
        };
        QVERIFY(fragmentWith(QStringLiteral("file")).charFormat().fontWeight() >= QFont::Bold);
        const QTextCharFormat link = fragmentWith(QStringLiteral("the docs")).charFormat();
        QVERIFY(link.isAnchor());
        QCOMPARE(link.anchorHref(), QStringLiteral("https://docs.example.test/a"));
        QCOMPARE(link.foreground().color(), kLook.color);

        const QTextBlock rtl = document.findBlock(int(text.plainText().indexOf(u"a right-to-left")));
        QCOMPARE(rtl.blockFormat().alignment(), Qt::AlignRight | Qt::AlignAbsolute);
        QCOMPARE(rtl.blockFormat().layoutDirection(), Qt::RightToLeft);

        const QTextBlock item = document.findBlock(int(text.plainText().indexOf(u"Open the")));
        QVERIFY(item.blockFormat().leftMargin() > 0);
        QCOMPARE(item.blockFormat().textIndent(), -item.blockFormat().leftMargin());
        QVERIFY(!item.blockFormat().tabPositions().isEmpty());
    }

    // Emphasised Arabic, whose letters the italic faces lack (they would be missing-glyph boxes), is
    // drawn upright in a face that has them, in italic and in bold italic; the Latin letters around
    // it keep the italic.
    void italicLettersTheItalicFaceLacksAreDrawnUpright() {
        const QString arabic = QString::fromUtf8("\u0645\u0631\u062D\u0628\u0627");
        QTextDocument document;
        writeStyledText(document, {}, compiled(QStringLiteral("*%1 world* and ***%1***").arg(arabic)), kLook);
        document.setTextWidth(600);
        QVERIFY(document.size().height() > 0); // laid out
        int glyphs = 0;
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
            for (int line = 0; line < block.layout()->lineCount(); ++line)
                for (const QGlyphRun &run : block.layout()->lineAt(line).glyphRuns()) {
                    QVERIFY2(!run.glyphIndexes().contains(0), qPrintable(run.rawFont().familyName()));
                    glyphs += int(run.glyphIndexes().size());
                }
        QVERIFY2(glyphs >= 2 * int(arabic.size()), qPrintable(QString::number(glyphs)));
        for (auto it = document.begin().begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.text().contains(arabic.at(0)))
                QVERIFY2(!fragment.charFormat().fontItalic(), qPrintable(fragment.text()));
            if (fragment.text().contains(u"world"))
                QVERIFY(fragment.charFormat().fontItalic());
        }
    }

    // Each paragraph says its own direction, so that the view, which would give every paragraph
    // the direction of the text's first one, leaves an English paragraph after an Arabic one left to
    // right: a natural paragraph by its first strong character (code digits decide nothing), a list
    // by its first item's.
    void everyParagraphSaysItsDirection() {
        const QString arabic = QString::fromUtf8("\u0645\u0631\u062D\u0628\u0627");
        QTextDocument document;
        const StyledText text =
            compiled(QStringLiteral("%1 first.\n\nThen:\n\n`12` %1 after code\n\n- English item\n- %1 "
                                    "item\n\n* %1 list\n* English in it\n")
                         .arg(arabic));
        writeStyledText(document, {}, text, kLook);
        const auto direction = [&](const QString &needle) {
            return document.findBlock(int(text.plainText().indexOf(needle))).blockFormat().layoutDirection();
        };
        QCOMPARE(direction(arabic + QStringLiteral(" first")), Qt::RightToLeft);
        QCOMPARE(direction(QStringLiteral("Then:")), Qt::LeftToRight);
        QCOMPARE(document.findBlock(int(text.plainText().indexOf(u"Then:"))).blockFormat().alignment(),
                 Qt::AlignLeading);
        QCOMPARE(direction(arabic + QStringLiteral(" after code")), Qt::RightToLeft);
        QCOMPARE(direction(QStringLiteral("English item")), Qt::LeftToRight);
        QCOMPARE(direction(arabic + QStringLiteral(" item")), Qt::LeftToRight);
        QCOMPARE(direction(arabic + QStringLiteral(" list")), Qt::RightToLeft);
        QCOMPARE(direction(QStringLiteral("English in it")), Qt::RightToLeft);
    }

    // A quote's paragraphs get one bar per depth, unbroken by the empty paragraphs between them; a
    // paragraph outside the quote ends it.
    void quoteBars() {
        QTextDocument document;
        document.setTextWidth(300);
        const StyledText text = compiled(QStringLiteral("> one\n>\n> two\n\nafter\n\n> > deep\n"));
        writeStyledText(document, {}, text, kLook);
        const auto box = [&](const QString &words) {
            return document.documentLayout()->blockBoundingRect(
                document.findBlock(int(text.plainText().indexOf(words))));
        };
        const QList<QuoteBar> bars = TVKMarkdown::quoteBars(document);
        QCOMPARE(bars.size(), 3);
        QCOMPARE(bars.at(0),
                 (QuoteBar{0, 0, box("one").top(), box("two").bottom() - box("one").top(), false}));
        QCOMPARE(bars.at(1), (QuoteBar{0, 0, box("deep").top(), box("deep").height(), false}));
        QCOMPARE(bars.at(2), (QuoteBar{1, 20, box("deep").top(), box("deep").height(), false}));
    }

    // Every line of a quote has its bar: the lines after a break in a quoted paragraph, and a quote
    // that starts a list item, whose tab follows the item's marker.
    void quoteBarsFollowEveryQuotedLine() {
        QTextDocument document;
        document.setTextWidth(300);
        const StyledText text = compiled(QStringLiteral("> one\ntwo\n\nplain\n\n- > three\n  > four\n"));
        writeStyledText(document, {}, text, kLook);
        const auto box = [&](const QString &words) {
            return document.documentLayout()->blockBoundingRect(
                document.findBlock(int(text.plainText().indexOf(words))));
        };
        const QList<QuoteBar> bars = TVKMarkdown::quoteBars(document);
        QCOMPARE(bars.size(), 2);
        QCOMPARE(bars.at(0),
                 (QuoteBar{0, 0, box("one").top(), box("two").bottom() - box("one").top(), false}));
        QCOMPARE(bars.at(1), (QuoteBar{0, bulletIndent(), box("three").top(),
                                       box("four").bottom() - box("three").top(), false}));
    }

    // A line that holds a list and a quote, one inside the other, has the stops of each in turn, the
    // inner ones past the indent of the outer, and its bars stand in each quote's indent. Stops are
    // written as sums, `w` for the width of a bullet list's marker and its gap (its text's indent).
    void nestedListsAndQuotesLineUp_data() {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("stops");
        QTest::addColumn<QString>("barIndents");
        QTest::newRow("list in a quote") << "> - a\n> - b\n"
                                         << "b"
                                         << "15 15+w-8 15+w"
                                         << "0";
        QTest::newRow("quote starting an item") << "- > quoted item\n  > second line\n"
                                                << "quoted"
                                                << "w-8 w w+15"
                                                << "w";
        QTest::newRow("its later line") << "- > quoted item\n  > second line\n"
                                        << "second"
                                        << "w-8 w w+15"
                                        << "w";
        QTest::newRow("quote after an item's text") << "- x\n  > q\n"
                                                    << "q"
                                                    << "w-8 w w+15"
                                                    << "w";
        QTest::newRow("item's later line") << "- a\n  b\n"
                                           << "b"
                                           << "w-8 w"
                                           << "";
        QTest::newRow("item's later line in a quote") << "> - a\n>   b\n"
                                                      << "b"
                                                      << "15 15+w-8 15+w"
                                                      << "0";
        QTest::newRow("nested item's later line") << "- a\n  - b\n    c\n"
                                                  << "c"
                                                  << "20+w-8 20+w"
                                                  << "";
        QTest::newRow("quote after a list") << "- > a\n\n> b\n"
                                            << "b"
                                            << "15"
                                            << "w 0";
        QTest::newRow("quote in a quote") << "> > deep\n"
                                          << "deep"
                                          << "15 35"
                                          << "0 20";
        QTest::newRow("list starting an item") << "- - a\n"
                                               << "a"
                                               << "w-8 w 20+w-8 20+w"
                                               << "";
        QTest::newRow("list in a list in a quote") << "> 1. a\n>    - b\n"
                                                   << "b"
                                                   << "15 35+w-8 35+w"
                                                   << "0";
        QTest::newRow("quote in a list in a quote") << "> - > x\n"
                                                    << "x"
                                                    << "15 15+w-8 15+w 30+w"
                                                    << "0 15+w";
    }
    void nestedListsAndQuotesLineUp() {
        QFETCH(QString, markdown);
        QFETCH(QString, line);
        QFETCH(QString, stops);
        QFETCH(QString, barIndents);
        const qreal w = bulletIndent();
        const auto sums = [w](const QString &list) {
            QList<qreal> values;
            for (const QString &sum : list.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                qreal value = 0;
                for (const QString &term : sum.split(QRegularExpression(QStringLiteral("(?=[+-])"))))
                    value += term.endsWith(QLatin1Char('w')) ? (term.startsWith(QLatin1Char('-')) ? -w : w)
                                                             : term.toDouble();
                values.append(value);
            }
            return values;
        };
        QTextDocument document;
        document.setTextWidth(300);
        const StyledText text = compiled(markdown);
        writeStyledText(document, {}, text, kLook);
        const QTextBlockFormat format = document.findBlock(int(text.plainText().indexOf(line))).blockFormat();
        QList<qreal> tabs;
        for (const QTextOption::Tab &tab : format.tabPositions())
            tabs.append(tab.position);
        QCOMPARE(tabs, sums(stops));
        QCOMPARE(format.leftMargin(), tabs.last());
        QCOMPARE(format.textIndent(), -tabs.last());
        QList<qreal> bars;
        for (const QuoteBar &bar : TVKMarkdown::quoteBars(document))
            bars.append(bar.indent);
        QCOMPARE(bars, sums(barIndents));
    }

    // A run without a break opportunity longer than kLongRunLength gets a zero-width space before
    // every second grapheme past its head, and only such a run: the line breaker then never reads
    // further ahead than that, no grapheme is split and the characters stay the text's, in order.
    // A no-break space does not end a run; ideographs, which break anywhere, get nothing. Written
    // as they are, the characters are the text's alone.
    void longRunsBreakPastTheirHead_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("breakable");
        QTest::addColumn<qsizetype>("inserted");
        const qsizetype head = kLongRunLength;
        QTest::newRow("run as long as the head") << unbroken(head) << true << qsizetype(0);
        QTest::newRow("one past the head") << unbroken(head + 1) << true << qsizetype(1);
        QTest::newRow("long run") << unbroken(3000) << true << qsizetype(988);
        QTest::newRow("long run as it is") << unbroken(3000) << false << qsizetype(0);
        QTest::newRow("runs between words")
            << QStringLiteral("Two keys: ") + unbroken(1500) + QStringLiteral(" and ") + unbroken(1500) +
                   QStringLiteral(" then words.")
            << true << qsizetype(2 * 238);
        QTest::newRow("no-break space inside")
            << unbroken(800) + QChar(QChar::Nbsp) + unbroken(800) << true << qsizetype(289);
        QTest::newRow("combining marks") << unbroken(2000, u"e\u0301") << true << qsizetype(244);
        QTest::newRow("two code units each") << unbroken(2000, u"\U0001D400") << true << qsizetype(244);
        QTest::newRow("a zero-width space of its own")
            << unbroken(1300) + QChar(0x200B) + unbroken(199) << true << qsizetype(139);
        QTest::newRow("ideographs") << unbroken(3000, u"\u6C34\u706B\u6728") << true << qsizetype(0);
    }
    void longRunsBreakPastTheirHead() {
        QFETCH(QString, text);
        QFETCH(bool, breakable);
        QFETCH(qsizetype, inserted);
        QTextDocument document;
        writeStyledText(document, {}, plain(text), kLook,
                        breakable ? LongRuns::Breakable : LongRuns::AsTheyAre);
        const QString written = document.toRawText();
        QCOMPARE(written.count(QChar(0x200B)) - text.count(QChar(0x200B)), inserted);
        QCOMPARE(QString(written).remove(QChar(0x200B)), QString(text).remove(QChar(0x200B)));
        QCOMPARE(graphemes(written), graphemes(text) + inserted);
        if (breakable)
            QVERIFY2(TestSupport::longestUnbroken(written) <= kLongRunLength + 1,
                     qPrintable(QString::number(TestSupport::longestUnbroken(written))));
    }

    // A long run wraps anywhere, given breaks or not: it starts on a line of its own after the words
    // before it and fills each of its lines but the last to within a grapheme of the edge.
    void aLongRunWrapsAnywhere_data() {
        QTest::addColumn<bool>("breakable");
        QTest::newRow("as it is") << false;
        QTest::newRow("breakable") << true;
    }
    void aLongRunWrapsAnywhere() {
        QFETCH(bool, breakable);
        QTextDocument document;
        document.setTextWidth(300);
        const QString text = QStringLiteral("Words first ") + unbroken(3000) + QStringLiteral(" and after");
        writeStyledText(document, {}, plain(text), kLook,
                        breakable ? LongRuns::Breakable : LongRuns::AsTheyAre);
        QVERIFY(document.size().height() > 0); // laid out
        const QTextLayout &layout = *document.begin().layout();
        QVERIFY(layout.lineCount() > 10);
        QCOMPARE(layout.lineAt(0).textLength(), 12);
        const QFontMetricsF metrics(document.defaultFont());
        qreal widest = 0;
        for (const QChar c : unbroken(36))
            widest = std::max(widest, metrics.horizontalAdvance(c));
        const qsizetype runEnd = document.begin().text().indexOf(u" and after");
        for (int i = 1; i < layout.lineCount(); ++i) {
            const QTextLine line = layout.lineAt(i);
            QVERIFY(line.naturalTextWidth() <= 300);
            if (line.textStart() + line.textLength() < runEnd)
                QVERIFY2(line.naturalTextWidth() > 300 - 2 * widest,
                         qPrintable(QStringLiteral("line %1: %2").arg(i).arg(line.naturalTextWidth())));
        }
    }

    // Written prefix by prefix, a document whose long runs take breaks equals one written at once and
    // holds the text's characters: as a run crosses its head's length, as each write starts at either
    // parity inside its breaks, across a change of format inside the run, past characters of two code
    // units and combining marks, and beside a zero-width space of the text's own.
    void growingLongRunsEqualAFreshWrite() {
        StyledText text =
            plain(QStringLiteral("Keys: ") + unbroken(900) + unbroken(40, u"e\u0301\U0001D400") +
                  unbroken(200) + QChar(0x200B) + unbroken(100));
        text.append(bold(unbroken(1200)));
        text.append(plain(QStringLiteral(" end.\n") + unbroken(1500) + QStringLiteral("\nlast")));
        QTextDocument growing;
        StyledText shown;
        for (qsizetype length = 1;; length = std::min(length + 7, text.length())) {
            const StyledText prefix = text.mid(0, length);
            writeStyledText(growing, shown, prefix, kLook, LongRuns::Breakable);
            shown = prefix;
            QTextDocument fresh;
            writeStyledText(fresh, {}, prefix, kLook, LongRuns::Breakable);
            QCOMPARE(growing.toPlainText().remove(QChar(0x200B)), prefix.plainText().remove(QChar(0x200B)));
            if (dump(growing) != dump(fresh))
                QFAIL(qPrintable(QStringLiteral("differs after %1 characters").arg(length)));
            if (length == text.length())
                break;
        }
        // The first paragraph's run ends after the text's own zero-width space, the next one runs
        // into the bold: 59 and 138 breaks, and 238 in the second paragraph.
        QCOMPARE(growing.toPlainText().count(QChar(0x200B)), 1 + 59 + 138 + 238);
    }

    // A long paragraph written as it streams in, in steps of either length, is cut for shaping as one
    // written at once, whatever its characters: a growing paragraph keeps the cuts found before the
    // first character that changed and looks for the rest from the last of them. Markdown's inline
    // code changes the paragraph as its spans close: a long one's backquotes go once it closes.
    void growingParagraphsCutAsAFreshWrite_data() {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<qsizetype>("step");
        const QString thai =
            QString::fromUtf16(u"\u0E17\u0E30\u0E40\u0E25\u0E41\u0E2A\u0E07\u0E40\u0E23\u0E37\u0E2D"
                               u"\u0E04\u0E25\u0E37\u0E48\u0E19\u0E1D\u0E31\u0E48\u0E07");
        QString code;
        for (int n = 0; code.size() < 9000; ++n)
            code += QStringLiteral("`x%1` ").arg(n * 37 % 1000);
        const QList<std::pair<const char *, QString>> texts = {
            {"Thai", thai.repeated(9000 / thai.size())},
            {"inline code", code},
            {"two code units each", unbroken(9000, u"\U0001D400\U0001D401 ")},
            {"combining marks", unbroken(9000, u"e\u0301\u0323a\u0308 ")},
            {"ZWJ emoji",
             unbroken(9000, u"\U0001F469\u200D\U0001F4BB\U0001F468\u200D\U0001F469\u200D\U0001F467")},
            {"long run", unbroken(9000)},
            {"words and a long run",
             QStringLiteral("Some words first, ") + unbroken(5000) + QStringLiteral(" then")},
            {"a long code span that closes",
             QStringLiteral("Call `") + unbroken(6000, u"ab cd ") + QStringLiteral("` now.")},
        };
        for (const auto &[name, text] : texts)
            for (const qsizetype step : {qsizetype(997), qsizetype(2053)})
                QTest::addRow("%s, %lld at a time", name, qlonglong(step)) << text << step;
    }
    void growingParagraphsCutAsAFreshWrite() {
        QFETCH(QString, markdown);
        QFETCH(qsizetype, step);
        QTextDocument growing;
        StyledText shown;
        for (qsizetype length = step;; length = std::min(length + step, markdown.size())) {
            const StyledText text = compiled(markdown.left(length));
            writeStyledText(growing, shown, text, kLook, LongRuns::Breakable);
            shown = text;
            QTextDocument fresh;
            writeStyledText(fresh, {}, text, kLook, LongRuns::Breakable);
            if (dump(growing) != dump(fresh))
                QFAIL(qPrintable(QStringLiteral("differs after %1 characters").arg(length)));
            if (length == markdown.size())
                break;
        }
    }

    // A paragraph that costs Qt dear to shape, a long run or colour emoji (whose glyphs' advances Qt
    // reads by decoding their bitmaps), keeps its shaped glyphs from its layout to its drawing
    // instead of shaping again for it; other paragraphs do as Qt does.
    void dearParagraphsKeepTheirShapedGlyphs_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("kept");
        QTest::newRow("words") << QStringLiteral("Plain words, \u6C34\u706B and \u00E9t\u00E9.") << false;
        QTest::newRow("long run") << unbroken(3000) << true;
        QTest::newRow("skin tones") << QStringLiteral("Thanks \U0001F44D\U0001F3FD") << true;
        QTest::newRow("mathematical letters") << unbroken(20, u"\U0001D400") << false;
    }
    void dearParagraphsKeepTheirShapedGlyphs() {
        QFETCH(QString, text);
        QFETCH(bool, kept);
        QTextDocument document;
        writeStyledText(document, {}, plain(QStringLiteral("First.\n") + text), kLook, LongRuns::Breakable);
        QCOMPARE(document.begin().layout()->cacheEnabled(), false);
        QCOMPARE(document.lastBlock().layout()->cacheEnabled(), kept);
    }

    // Qt shapes a paragraph in items of at most 4,096 code units, cut where the count runs out. A
    // paragraph of ZWJ sequences of surrogate pairs (a family, then a woman technologist) shows as
    // many glyphs as its clusters laid out alone, whichever code unit of a cluster the count runs out
    // at, as it is and with its long runs' breaks.
    void longParagraphsShapeWholeClusters_data() {
        QTest::addColumn<qsizetype>("lead");
        QTest::addColumn<bool>("breakable");
        // 16 code units a repetition: the count runs out inside the technologist's first pair, inside
        // its second, after a joiner of the family, after a joiner of the technologist.
        for (const qsizetype lead : {4, 1, 13, 3}) {
            QTest::addRow("lead %lld", qlonglong(lead)) << lead << false;
            QTest::addRow("lead %lld, breakable", qlonglong(lead)) << lead << true;
        }
    }
    void longParagraphsShapeWholeClusters() {
        QFETCH(qsizetype, lead);
        QFETCH(bool, breakable);
        const QString family =
            QString::fromUtf16(u"\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466"
                               u"\U0001F469\u200D\U0001F4BB");
        const qsizetype repetitions = 400;
        QTextDocument document;
        document.setTextWidth(390);
        writeStyledText(document, {}, plain(unbroken(lead) + family.repeated(repetitions)), kLook,
                        breakable ? LongRuns::Breakable : LongRuns::AsTheyAre);
        const auto glyphsOf = [&](const QString &text) {
            QTextLayout layout(text, document.defaultFont());
            layout.beginLayout();
            while (layout.createLine().isValid()) {
            }
            layout.endLayout();
            qsizetype glyphs = 0;
            for (const QGlyphRun &run : layout.glyphRuns())
                glyphs += run.glyphIndexes().size();
            return glyphs;
        };
        document.documentLayout()->blockBoundingRect(document.begin());
        const QTextLayout &layout = *document.begin().layout();
        qsizetype shown = 0;
        for (int i = 0; i < layout.lineCount(); ++i)
            for (const QGlyphRun &run : layout.lineAt(i).glyphRuns())
                shown += run.glyphIndexes().size();
        QCOMPARE(shown, glyphsOf(unbroken(lead)) + repetitions * glyphsOf(family));
    }

    // An inline image with an image: source is written as one image per character, named by the
    // source, as tall as the font's cap height and a third more, keeping the run's link. Other
    // schemes are never handed to the document's image loading: their characters stay text.
    void inlineImages_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("drawn");
        QTest::newRow("image provider") << "image://citations/3" << true;
        QTest::newRow("file") << "file:///etc/hosts" << false;
        QTest::newRow("qrc") << "qrc:/images/logo.png" << false;
        QTest::newRow("https") << "https://example.test/a.png" << false;
        QTest::newRow("data") << "data:image/png;base64,iVBORw0KGgo=" << false;
    }
    void inlineImages() {
        QFETCH(QString, source);
        QFETCH(bool, drawn);
        TextAttributes cited;
        cited.font = FontSpec::preferred(TextStyle::Body);
        cited.inlineImage = InlineImage{QUrl(source), QStringLiteral("3")};
        cited.link = QUrl(QStringLiteral("https://example.test/source"));
        StyledText text = plain(QStringLiteral("See "));
        text.append(u"\uFFFC\uFFFC", std::make_shared<const TextAttributes>(cited));
        const StyledText grown = joined(text, plain(QStringLiteral(" and more.")));

        QTextDocument document;
        writeStyledText(document, {}, text, kLook);
        writeStyledText(document, text, grown, kLook);
        QCOMPARE(document.characterCount(), grown.length() + 1);
        QTextDocument fresh;
        writeStyledText(fresh, {}, grown, kLook);
        QCOMPARE(dump(document), dump(fresh));

        for (int at : {4, 5}) {
            QTextCursor cursor(&document);
            cursor.setPosition(at + 1);
            const QTextCharFormat format = cursor.charFormat();
            QCOMPARE(format.isImageFormat(), drawn);
            QCOMPARE(format.anchorHref(), QStringLiteral("https://example.test/source"));
            if (drawn) {
                QCOMPARE(format.toImageFormat().name(), source);
                const qreal capHeight = QFontMetricsF(cited.font->toFont()).capHeight();
                QCOMPARE(format.toImageFormat().height(), qreal(qRound(capHeight * 4 / 3)));
            }
        }
        QCOMPARE(grown.readableText(), QStringLiteral("See 33 and more."));
    }
};

VANTREL_GUI_TEST_CLASS(StyledTextDocumentTest)
#include "StyledTextDocumentTest.moc"
