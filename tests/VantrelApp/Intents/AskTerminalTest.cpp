// The ask's terminal reading its input a line at a time: lines up to the limit are answers, a longer
// one is refused with its reason once the limit and one byte more have been read, so an input without
// line breaks never fills memory; the end of the input dismisses.
#include "VantrelApp/Intents/AskTerminal.h"
#include "Support/TestMain.h"

#include <QTest>

#include <cstdio>

using Kind = Platform::Intents::IntentParameter::Kind;

class AskTerminalTest : public QObject {
    Q_OBJECT

private slots:
    void readsLinesUpToTheLimit_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<bool>("yesOrNo");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<long>("refusedAfter"); // bytes read when refused; -1: the input ends
        QTest::newRow("lines within the limit")
            << QByteArray("ab\ncdef\n\n") << false << QStringList{"ab", "cdef", ""} << -1L;
        QTest::newRow("a last line without a break")
            << QByteArray("ab\ncd") << false << QStringList{"ab", "cd"} << -1L;
        QTest::newRow("a line one byte over")
            << QByteArray("ab\ncdefg\nh\n") << false << QStringList{"ab"} << 8L;
        QTest::newRow("no line break at all") << QByteArray(1000, 'x') << false << QStringList() << 5L;
        QTest::newRow("yes or no") << QByteArray("what\n YES\nn") << true << QStringList{"true", "false"}
                                   << -1L;
        QTest::newRow("yes or no, a line over") << QByteArray("what?\ny\n") << true << QStringList() << 5L;
    }
    void readsLinesUpToTheLimit() {
        QFETCH(QByteArray, input);
        QFETCH(bool, yesOrNo);
        const Kind kind = yesOrNo ? Kind::boolean : Kind::text;
        QFETCH(QStringList, answers);
        QFETCH(long, refusedAfter);
        FILE *in = fmemopen(input.data(), size_t(input.size()), "r");
        FILE *sink = std::fopen("/dev/null", "w");
        QVERIFY(in && sink);
        const VantrelApp::AskTerminal terminal(in, sink, sink, 4);
        QStringList read;
        long refused = -1;
        try {
            while (const std::optional<QString> answer = terminal.ask(kind, QStringLiteral("?")))
                read << *answer;
        } catch (const VantrelApp::AskInputError &error) {
            refused = std::ftell(in);
            QCOMPARE(error.errorDescription(),
                     QStringLiteral(
                         "The input line is longer than 4 bytes, the most an ask takes: it was not sent."));
        }
        std::fclose(in);
        std::fclose(sink);
        QCOMPARE(read, answers);
        QCOMPARE(refused, refusedAfter);
    }
};

VANTREL_TEST_CLASS(AskTerminalTest)
#include "AskTerminalTest.moc"
