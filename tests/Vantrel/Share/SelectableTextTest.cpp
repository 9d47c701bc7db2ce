// The select-text sheet's text: Markdown compiled again and flattened, written into a document.
#include "Vantrel/UI/Share/SelectableText.h"
#include "Support/TestMain.h"
#include "TVKMarkdown/Views/StyledTextDocument.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

using namespace Vantrel;
using TVKMarkdown::MarkdownContent;
using TVKMarkdown::MarkdownItem;

namespace {

// The black given here is the text colour the plain-text test expects to find on its run.
const SelectableTextLook look{QColor(Qt::black), 1.0, false, {}};

MarkdownContent markdown(const QString &text) {
    return {MarkdownContent::Kind::Markdown, text};
}

// A cursor reports the format of the character before it, hence the step of one: for position 0
// the cursor stands at 1 and describes the first character.
QTextCharFormat formatAt(QTextDocument &document, int position) {
    QTextCursor cursor(&document);
    cursor.setPosition(position + 1);
    return cursor.charFormat();
}

// Whether characters of very different shapes are drawn equally wide, which is what makes a face
// fixed-pitch. QFontInfo::fixedPitch() asks the font's declaration instead, and some monospaced faces
// (Noto Sans Mono among them) declare no spacing to fontconfig.
bool drawsEqualAdvances(const QFont &font) {
    const QFontMetricsF metrics(font);
    const qreal width = metrics.horizontalAdvance(QLatin1Char('i'));
    const QString sample = QStringLiteral("Wm.0_ ");
    // A font that gives "i" no width is refused, since equal zero widths would say nothing about
    // its pitch. The rest must match that width, from the broad "W" to the narrow dot and the
    // space.
    return width > 0 && std::all_of(sample.begin(), sample.end(), [&](QChar c) {
               return qFuzzyCompare(metrics.horizontalAdvance(c), width);
           });
}

// Raw text keeps each paragraph break as one separator character. Turning these into newlines lets
// the expected strings be written with "\n".
QString documentText(const TVKMarkdown::StyledText &text) {
    QTextDocument document;
    fillDocument(document, text);
    return document.toRawText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
}

} // namespace

// The tests check the flattened text either directly or through a QTextDocument filled from it,
// where fonts and positions can be measured.
class SelectableTextTest : public QObject {
    Q_OBJECT

private slots:
    void plainTextStaysLiteralInTheBodyFont() {
        const auto text =
            selectableText(MarkdownContent{MarkdownContent::Kind::PlainText, "a **bold** word"}, look);
        QCOMPARE(text.plainText(), QStringLiteral("a **bold** word"));
        const auto runs = text.runs();
        // One run means the asterisks started no bold stretch of their own.
        QCOMPARE(runs.size(), 1);
        QCOMPARE(runs[0].attributes->font, TVKMarkdown::FontSpec::preferred(TVKMarkdown::TextStyle::Body));
        QCOMPARE(runs[0].attributes->foregroundColor, QColor(Qt::black));
    }

    void itemsAreJoinedByABlankLineAndImagesDropped() {
        const auto text = selectableText(markdown("Intro text.\n\n![chart](https://example.com/c.png)\n\n"
                                                  "```python\nprint(1)\n```\n"),
                                         look);
        // The image leaves no gap behind: its neighbours are parted by one blank line, not two.
        QCOMPARE(documentText(text), QStringLiteral("Intro text.\n\nprint(1)"));
        QTextDocument document;
        fillDocument(document, text);
        // An index into the raw text is also a document position, because a paragraph break takes
        // one place in both. Here it is 13: eleven characters of "Intro text." and two breaks.
        const int code = document.toRawText().indexOf("print");
        QVERIFY(drawsEqualAdvances(formatAt(document, code).font()));
        QCOMPARE(formatAt(document, code).font().pixelSize(),
                 TVKMarkdown::FontSpec::preferred(TVKMarkdown::TextStyle::Subheadline).toFont().pixelSize());
        // The counter-check: the body font must fail the same test, or passing it would prove
        // nothing about the code's font.
        QVERIFY(!drawsEqualAdvances(formatAt(document, 0).font()));
    }

    void tablesBecomeTabLinesUnderABoldHeader_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("expected");
        QTest::newRow("one row") << "| A | B |\n|---|---|\n| 1 | 2 |\n"
                                 << "A\tB\n1\t2";
        // With a header alone, the line break after it stays.
        QTest::newRow("no body rows") << "| A | B |\n|---|---|\n"
                                      << "A\tB\n";
    }
    void tablesBecomeTabLinesUnderABoldHeader() {
        QFETCH(QString, source);
        QFETCH(QString, expected);
        const auto text = selectableText(markdown(source), look);
        QCOMPARE(text.plainText(), expected);
        QTextDocument document;
        fillDocument(document, text);
        QCOMPARE(formatAt(document, 0).font().weight(), QFont::Bold);
        // In "A\tB\n1\t2" position 4 is the "1", the first body character. The header-only text is
        // just four characters long and has nothing there to look at.
        if (expected.size() > 4)
            QCOMPARE(formatAt(document, 4).font().weight(), QFont::Normal);
    }

    // Inline code loses its backquotes, and every cell starts where its column's header does, however
    // wide the cells before it.
    void tableCellsStandUnderTheirHeaders() {
        const auto text = selectableText(markdown("| Name | Slug | Kind |\n|---|---|---|\n| Typical use | "
                                                  "`climate` | reports |\n| A | b | c |\n"),
                                         look);
        QCOMPARE(text.plainText(),
                 QStringLiteral("Name\tSlug\tKind\nTypical use\tclimate\treports\nA\tb\tc"));
        QTextDocument document;
        // Wide enough that no row wraps, so the first line of a block holds all its cells.
        document.setTextWidth(2000);
        fillDocument(document, text);
        // Called for its effect: asking for the size makes the layout finish, and only then do the
        // blocks have lines whose positions can be read.
        document.documentLayout()->documentSize();
        const auto columnStarts = [&document](int blockNumber) {
            const QTextBlock block = document.findBlockByNumber(blockNumber);
            const QTextLine line = block.layout()->lineAt(0);
            // The first cell starts at character 0 and each further one right after a tab, so a
            // row with two tabs gives three positions.
            QList<qreal> starts{line.cursorToX(0)};
            for (qsizetype tab = block.text().indexOf('\t'); tab >= 0;
                 tab = block.text().indexOf('\t', tab + 1))
                starts << line.cursorToX(int(tab + 1));
            return starts;
        };
        const QList<qreal> header = columnStarts(0);
        QCOMPARE(header.size(), 3);
        QVERIFY(header[1] > QFontMetricsF(formatAt(document, 0).font()).horizontalAdvance("Name"));
        // "Typical use" is wider than "Name", so the second column can start at the same place in
        // both rows only if its tab stop clears the widest cell, not just the header.
        QCOMPARE(columnStarts(1), header);
        QCOMPARE(columnStarts(2), header);
    }

    void oneItemKeepsItsTextAndAnImageGivesNothing() {
        // The leading spaces and the tab must come through, since they are part of the code.
        const auto code =
            selectableText(MarkdownItem{TVKMarkdown::MarkdownCode{"  x = 1\n\ty", QString("swift")}}, look);
        QVERIFY(code);
        QCOMPARE(code->plainText(), QStringLiteral("  x = 1\n\ty"));
        // An item with no text gives no value at all rather than an empty text, so a caller can
        // tell the two apart.
        QCOMPARE(selectableText(
                     MarkdownItem{TVKMarkdown::MarkdownImage{QUrl("https://example.com/a.png"), {}}}, look),
                 std::nullopt);
    }

    void fillingReplacesTheDocumentsText() {
        QTextDocument document;
        // The same document is filled twice; neither the first words nor their paragraph may
        // remain.
        fillDocument(document, selectableText(markdown("first *version*"), look));
        fillDocument(document, selectableText(markdown("second"), look));
        QCOMPARE(document.toPlainText(), QStringLiteral("second"));
    }
};

VANTREL_GUI_TEST_CLASS(SelectableTextTest)
#include "SelectableTextTest.moc"
