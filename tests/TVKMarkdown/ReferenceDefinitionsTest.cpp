#include "Support/TestMain.h"

#include "TVKMarkdown/MarkdownDocument.h"
#include "TVKMarkdown/ReferenceDefinitions.h"

#include <QTest>

#include <cmark-gfm.h>

using namespace TVKMarkdown::detail;

class ReferenceDefinitionsTest : public QObject {
    Q_OBJECT
private slots:
    // The parser's own record of what a reply defines: labels normalized, the first definition of
    // a label winning, titles and destinations unescaped.
    void parserRecordsDefinitions() {
        const ReferenceDefinitions found =
            parseDocument("[Foo  Bar]: /first 'T &amp; t'\n[foo bar]: /second\n\n[x]: <a b> \"q\\\"\"\n")
                .definitions;
        QCOMPARE(found.size(), 2);
        QCOMPARE(found.value("foo bar"), (ReferenceDefinition{"/first", "T & t"}));
        QCOMPARE(found.value("x"), (ReferenceDefinition{"a b", "q\""}));
        QVERIFY(parseDocument("`[x]: /not`\n\n    [y]: /code\n").definitions.isEmpty());
    }

    // Definitions written back as Markdown define the same again, whatever their characters.
    void definitionsSurviveBeingWrittenAgain() {
        const ReferenceDefinitions definitions{
            {"plain", {"https://x.test/a", ""}},
            {"spaces and quotes", {"https://x.test/a b\"c'd", "a \"title\" (here)"}},
            {"escapes", {"C:\\dir\\*file*&amp;x", "line one\nline two"}},
            {"edges", {" lead and trail ", "  "}},
            {"\xC3\xBC nicode", {"https://\xC3\xA9.test/\xE2\x9C\x93", "\xF0\x9F\x98\x80"}},
            {"brackets \\[x\\]", {"<>[]()", "&#10;"}},
        };
        const QByteArray source = definitionsSource(definitions);
        const DocumentParse parse = parseDocument(source);
        QVERIFY(!cmark_node_first_child(parse.document.get())); // no block of its own
        QCOMPARE(parse.definitions, definitions);
        QVERIFY(definitionsSource({}).isEmpty());
    }

    // The labels a text's links could name, as the parser normalizes them: case folded fully,
    // white space collapsed; escaped brackets do not end a label.
    void labelsOfText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<QByteArray>>("labels");
        QTest::newRow("full, collapsed, shortcut")
            << "[a][One] [Two][] [THREE]" << QList<QByteArray>{"a", "one", "two", "three"};
        QTest::newRow("white space") << "[x  y\n  z]" << QList<QByteArray>{"x y z"};
        QTest::newRow("full case folding") << "[Stra\u00DFe]" << QList<QByteArray>{"strasse"};
        QTest::newRow("escaped bracket") << "[a\\]b]" << QList<QByteArray>{"a\\]b"};
        QTest::newRow("quoted continuation") << "> see [the\n> guide]" << QList<QByteArray>{"the guide"};
        QTest::newRow("none") << "no brackets, (x) or ]" << QList<QByteArray>{};
    }
    void labelsOfText() {
        QFETCH(QString, text);
        QFETCH(QList<QByteArray>, labels);
        const QSet<QByteArray> found = referenceLabels(text);
        for (const QByteArray &label : labels)
            QVERIFY2(found.contains(label), label.constData());
        if (labels.isEmpty())
            QVERIFY(found.isEmpty());
    }

    void changedLabelsCompareValues() {
        const ReferenceDefinitions before{{"a", {"/a", ""}}, {"b", {"/b", ""}}, {"c", {"/c", ""}}};
        const ReferenceDefinitions after{{"a", {"/a", ""}}, {"b", {"/b", "title"}}, {"d", {"/d", ""}}};
        QCOMPARE(changedLabels(before, after), (QSet<QByteArray>{"b", "c", "d"}));
    }
};

VANTREL_TEST_CLASS(ReferenceDefinitionsTest)
#include "ReferenceDefinitionsTest.moc"
