// The reply snippet: inline Markdown is styled, while everything that would open a block shows as it
// is written (in the reply typography's quotes and dashes, like any reply text), line breaks and
// indentation included; rendered, it fills its width inside its inset, also when empty.
#include "Support/Await.h"
#include "Support/TestMain.h"
#include "TVKMarkdown/MarkdownCompiler.h"
#include "TVKMarkdown/Views/MarkdownViewModel.h"
#include "Vantrel/UI/Intents/InlineMarkdown.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace {

// Passes the content through inlineOnlyMarkdown() and then through the ordinary compiler, so the
// two are tested as a pair: a construct the first step lets through is compiled as the block it
// would be in any Markdown.
QList<TVKMarkdown::MarkdownItem> compiledInline(const QString &content) {
    return TVKMarkdown::MarkdownCompiler({}).result(Vantrel::inlineOnlyMarkdown(content), {}).items();
}

// The items' text, paragraphs apart; "<block>" for an item that is not text.
QString shownText(const QList<TVKMarkdown::MarkdownItem> &items) {
    QStringList paragraphs;
    // A block leaves a placeholder instead of being skipped, so one that slips through makes the
    // comparison fail rather than vanish from it.
    for (const auto &item : items)
        paragraphs << (item.isText() ? item.text()->plainText() : QStringLiteral("<block>"));
    // Joined by a blank line, so "First paragraph\n\nSecond" reads the same whether it comes back
    // as two items or as one. No items at all give an empty string, which is what the empty row
    // expects.
    return paragraphs.join(QStringLiteral("\n\n"));
}

} // namespace

class IntentMarkdownViewTest : public QObject {
    Q_OBJECT

private slots:
    void blocksShowAsWritten_data() {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("shown");
        // For content that must come back unchanged: the text is the input, the expectation and
        // the row's name at once.
        const auto same = [](const QString &text) { QTest::newRow(qPrintable(text)) << text << text; };
        same(QStringLiteral("- The weights drop\n- The lens floats\n+ and * too"));
        same(QStringLiteral("1. Wind the drive\n2) Trim the wick"));
        same(QStringLiteral("# Tower\n###### Small"));
        same(QStringLiteral("> The keeper wrote"));
        same(QStringLiteral("```python\nprint(lamp)\n```"));
        same(QStringLiteral("~~~\ncode\n~~~"));
        same(QStringLiteral("| Tower | Lamp |\n|---|:---:|\n| North | Oil |"));
        // A table needs no outer pipes in Markdown, so the form without them has to be held back
        // as well.
        same(QStringLiteral("Tower | Lamp\n--|--\nNorth | Oil"));
        // An underline of "=" or "-" turns the line above it into a heading at any length, even a
        // single character.
        same(QStringLiteral("Heading\n===\nAnother\n---\nShort\n=\nShorter\n--"));
        same(QStringLiteral("***\n___\n- - -"));
        same(QStringLiteral("<div>not a block</div>"));
        same(QStringLiteral("Line one\nline two"));
        same(QStringLiteral("First paragraph\n\nSecond"));
        // Characters that look like markers but open nothing: no space follows the hash or the
        // minus, and a digit follows the dot of the number.
        same(QStringLiteral("#hashtag, -5 degrees, 2024.5 and *"));
        // Markdown drops ordinary spaces at the start of a continued line, so the indentation
        // survives only as no-break spaces. A tab counts as four of them, like the four spaces of
        // the line before.
        QTest::newRow("indentation stays, as no-break spaces")
            << QStringLiteral("Steps:\n    indented four\n\tand a tab")
            << QStringLiteral("Steps:\n") + QString(4, QChar::Nbsp) + QStringLiteral("indented four\n") +
                   QString(4, QChar::Nbsp) + QStringLiteral("and a tab");
        QTest::newRow("inline markers go")
            << QStringLiteral("**Lens**, *wick*, `code` and <https://example.com>")
            << QStringLiteral("Lens, wick, code and https://example.com");
        QTest::newRow("empty") << QString() << QString();
    }
    void blocksShowAsWritten() {
        QFETCH(QString, content);
        QFETCH(QString, shown);
        QCOMPARE(shownText(compiledInline(content)), shown);
    }

    void inlineMarkdownIsStyled() {
        const auto items =
            compiledInline(QStringLiteral("**Lens** at `dusk` per [log](https://example.com/log)"));
        QCOMPARE(items.size(), 1);
        QVERIFY(items.first().isText());
        // Keyed by the run's text, which works because the styled pieces differ; of two equal runs
        // only the later would be kept.
        QHash<QString, TVKMarkdown::TextAttributes> runs;
        for (const auto &run : items.first().text()->runs())
            runs.insert(run.text, *run.attributes);
        QVERIFY(runs.value(QStringLiteral("Lens")).font->weight >= QFont::Bold);
        QVERIFY(runs.value(QStringLiteral("dusk")).font->monospaced);
        QCOMPARE(runs.value(QStringLiteral("log")).link, QUrl(QStringLiteral("https://example.com/log")));
    }

    void theSnippetFillsItsWidthInsideItsInset_data() {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("shown");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("a reply") << QStringLiteral("The **lens**\n- turns")
                                 << QStringLiteral("The lens\n- turns");
    }
    void theSnippetFillsItsWidthInsideItsInset() {
        QFETCH(QString, content);
        QFETCH(QString, shown);
        QQmlEngine engine;
        QQuickWindow window;
        window.resize(390, 300);
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Vantrel/IntentMarkdownView.qml")));
        // The pointer owns the item, since setParentItem() only places it in the scene. Declared
        // after the window and the engine, it is destroyed before both.
        std::unique_ptr<QQuickItem> snippet(
            qobject_cast<QQuickItem *>(component.createWithInitialProperties({{"content", content}})));
        QVERIFY2(snippet, qPrintable(component.errorString()));
        snippet->setParentItem(window.contentItem());
        snippet->setWidth(window.width());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        auto *reply = snippet->findChild<QQuickItem *>(QStringLiteral("reply"));
        QVERIFY(reply);
        auto *view = reply->property("viewModel").value<TVKMarkdown::MarkdownViewModel *>();
        // The items are compared only once the view model reports itself settled, also for empty
        // content.
        QTRY_VERIFY_WITH_TIMEOUT(view->isSettled(), TestSupport::eventWaitMs);
        QCOMPARE(reply->position(), QPointF(16, 16));
        // The window's 390 less the inset of 16 on either side.
        QCOMPARE(reply->width(), 358.0);
        QCOMPARE(shownText(view->items()->items()), shown);
        // 32 is the inset above plus the one below, so the snippet's height follows the reply's,
        // whatever that is for empty content.
        QCOMPARE(snippet->implicitHeight(), reply->implicitHeight() + 32);
    }
};

VANTREL_GUI_TEST_CLASS(IntentMarkdownViewTest)
#include "IntentMarkdownViewTest.moc"
