#include "Support/TestMain.h"

#include "TVKMarkdown/StyledText.h"

#include <QTest>

using namespace TVKMarkdown;

namespace {

SharedAttributes attributes(int n) {
    TextAttributes a;
    a.listDepth = n;
    return std::make_shared<const TextAttributes>(a);
}

// A text of runs "0", "1", ... with alternating attributes, grown by appends of sealed texts of
// `piece` runs each, so that it spans several shared chunks.
StyledText grown(int runs, int piece) {
    StyledText text;
    for (int start = 0; start < runs; start += piece) {
        StyledText part;
        for (int n = start; n < qMin(runs, start + piece); ++n)
            part.append(QString::number(n % 10), attributes(n % 2));
        part.seal();
        text.append(part);
    }
    return text;
}

} // namespace

class StyledTextTest : public QObject {
    Q_OBJECT
private slots:
    // However a long text is put together, it reads and compares the same.
    void chunkedTextsReadLikeOneList_data() {
        QTest::addColumn<int>("piece");
        QTest::newRow("run by run") << 1;
        QTest::newRow("in small texts") << 7;
        QTest::newRow("in texts longer than a chunk") << 45;
    }
    void chunkedTextsReadLikeOneList() {
        QFETCH(int, piece);
        const StyledText text = grown(200, piece);
        QCOMPARE(text.runs().size(), 200);
        QCOMPARE(text.length(), 200);
        QVERIFY(text == grown(200, 1));
        QVERIFY(!(text == grown(199, 1)));
        QCOMPARE(text.plainText().left(12), QStringLiteral("012345678901"));
    }

    void neighboursWithEqualAttributesJoinAcrossChunks() {
        StyledText a;
        for (int n = 0; n < 100; ++n)
            a.append(QStringLiteral("x"), attributes(n % 2));
        a.seal();
        StyledText b = a;
        b.append(QStringLiteral("y"), attributes(1)); // joins the last run, which has attributes 1
        StyledText c;
        c.append(a);
        StyledText d;
        d.append(QStringLiteral("y"), attributes(1));
        c.append(d);
        QVERIFY(b == c);
        QCOMPARE(c.runs().size(), 100);
        QCOMPARE(c.runs().last().text, QStringLiteral("xy"));
    }

    // A slice of a long text reads like the same slice of its runs, wherever its ends fall.
    void slicesReadLikeTheRunsTheyCut() {
        const StyledText text = grown(200, 7);
        const QString plain = text.plainText();
        for (const auto &[from, length] :
             {std::pair<qsizetype, qsizetype>{0, 200}, {0, 0}, {13, 50}, {7, 7}, {150, 100}, {199, 1}}) {
            const StyledText slice = text.mid(from, length);
            QCOMPARE(slice.plainText(), plain.mid(from, length));
            StyledText expected;
            for (qsizetype n = from; n < qMin<qsizetype>(200, from + length); ++n)
                expected.append(QString::number(n % 10), attributes(int(n % 2)));
            QVERIFY(slice == expected);
        }
    }

    // Restyling changes the attributes of every run and nothing else, whether the text lies in one
    // piece or in shared chunks; runs that shared attributes share the new ones, and a copy taken
    // before keeps the old.
    void restylingChangesOnlyTheAttributes_data() {
        QTest::addColumn<bool>("sealed");
        QTest::newRow("in one piece") << false;
        QTest::newRow("in shared chunks") << true;
    }
    void restylingChangesOnlyTheAttributes() {
        QFETCH(bool, sealed);
        const SharedAttributes even = attributes(0), odd = attributes(1);
        StyledText text;
        for (int n = 0; n < 40; ++n) {
            text.append(QString::number(n % 10), n % 2 ? odd : even);
            if (sealed && n % 7 == 6)
                text.seal();
        }
        const StyledText before = text;
        int made = 0;
        text.transformAttributes([&made](TextAttributes &a) {
            ++made;
            a.listDepth = *a.listDepth + 10;
        });
        QCOMPARE(made, 2);
        QCOMPARE(text.plainText(), before.plainText());
        const QList<TextRun> runs = text.runs(), old = before.runs();
        QCOMPARE(runs.size(), 40);
        for (qsizetype n = 0; n < runs.size(); ++n) {
            QCOMPARE(runs.at(n).attributes->listDepth, n % 2 + 10);
            QCOMPARE(runs.at(n).attributes, runs.at(n % 2).attributes);
            QCOMPARE(old.at(n).attributes->listDepth, n % 2);
        }
    }

    void trimmingAndPrependingAtChunkEdges() {
        StyledText text;
        text.append(QStringLiteral("\n\n"), attributes(0));
        text.append(grown(80, 40));
        text.append(QStringLiteral("\n"), attributes(5));
        text.append(QStringLiteral("\n"), attributes(6));
        text.trimNewlines(false);
        text.trimNewlines(true);
        QCOMPARE(text.length(), 80);
        text.prepend(QStringLiteral("\t"), attributes(9));
        QCOMPARE(text.plainText().left(3), QStringLiteral("\t01"));
        QCOMPARE(text.runs().first().attributes->listDepth, 9);

        StyledText onlyBreaks(QStringLiteral("\n\n"), attributes(0));
        onlyBreaks.trimNewlines(true);
        QVERIFY(onlyBreaks.isEmpty());
    }
};

VANTREL_TEST_CLASS(StyledTextTest)
#include "StyledTextTest.moc"
