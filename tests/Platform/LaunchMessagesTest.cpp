// The launch channel's messages as lines: any message, whatever it holds and however long, reads back
// as it was sent, in lines that never pass their limit; a message over the reader's limit is refused
// whole, and so is everything after it.
#include "Platform/Launch/LaunchMessages.h"
#include "Platform/Launch/SocketLines.h"
#include "Support/TestMain.h"

#include <QTest>

using Platform::LaunchMessageError;
using Platform::LaunchMessageReader;
using Platform::LaunchMessages;

namespace {

// Small, so that the rows show every cut.
constexpr qsizetype maxLine = 8;

// The messages that lines make, read with limit.
QList<QByteArray> read(const QByteArray &framed, qsizetype limit) {
    const Platform::SocketLines lines = Platform::takeSocketLines(framed, maxLine);
    if (lines.tooLong || lines.consumed != framed.size())
        throw std::logic_error("the lines pass their limit or leave bytes unread");
    LaunchMessageReader reader(limit);
    QList<QByteArray> messages;
    for (const QByteArray &line : lines.lines) {
        if (std::optional<QByteArray> message = reader.add(line))
            messages.append(*message);
    }
    return messages;
}

} // namespace

class LaunchMessagesTest : public QObject {
    Q_OBJECT

private slots:
    void everyMessageReadsBack_data() {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QByteArray>("framed");
        QTest::newRow("empty") << QByteArray() << QByteArray("\n");
        QTest::newRow("short, one line as it stands") << QByteArray("{\"a\":1}") << QByteArray("{\"a\":1}\n");
        QTest::newRow("a line's worth") << QByteArray("1234567") << QByteArray("1234567\n");
        QTest::newRow("one byte more") << QByteArray("12345678") << QByteArray("1234567\\\n8\n");
        QTest::newRow("ends with a backslash") << QByteArray("ab\\") << QByteArray("ab\\\\\n\n");
        QTest::newRow("a backslash at a cut") << QByteArray("123456\\x") << QByteArray("123456\\\\\nx\n");
        QTest::newRow("backslashes only")
            << QByteArray(9, '\\') << QByteArray("\\\\\\\\\\\\\\\\\n\\\\\\\n\n");
        QTest::newRow("long") << QByteArray(1000, 'm') << QByteArray();
    }
    void everyMessageReadsBack() {
        QFETCH(QByteArray, message);
        QFETCH(QByteArray, framed);
        const QByteArray lines = LaunchMessages::frame(message, maxLine);
        if (!framed.isEmpty())
            QCOMPARE(lines, framed);
        QCOMPARE(read(lines, message.size()), QList<QByteArray>{message});
        // Two messages in a row stay two.
        QCOMPARE(read(lines + lines, message.size()), (QList<QByteArray>{message, message}));
    }

    // A message one byte over the limit is refused, however it is cut; the reader then takes nothing.
    void aMessageOverTheLimitIsRefused_data() {
        QTest::addColumn<QByteArray>("message");
        QTest::newRow("in one line") << QByteArray(7, 'x');
        QTest::newRow("in many lines") << QByteArray(41, 'x');
        QTest::newRow("its last line empty") << QByteArray(6, 'x') + '\\';
    }
    void aMessageOverTheLimitIsRefused() {
        QFETCH(QByteArray, message);
        QCOMPARE(read(LaunchMessages::frame(message, maxLine), message.size()), QList<QByteArray>{message});
        QVERIFY_THROWS_EXCEPTION(LaunchMessageError,
                                 read(LaunchMessages::frame(message, maxLine), message.size() - 1));

        LaunchMessageReader reader(message.size() - 1);
        const Platform::SocketLines lines =
            Platform::takeSocketLines(LaunchMessages::frame(message, maxLine), maxLine);
        qsizetype refused = 0;
        for (const QByteArray &line : lines.lines) {
            try {
                QVERIFY(!reader.add(line));
            } catch (const LaunchMessageError &) {
                ++refused;
            }
        }
        QVERIFY_THROWS_EXCEPTION(LaunchMessageError, reader.add("{}"));
        QCOMPARE(reader.pending(), 0);
        QVERIFY(refused >= 1);
    }

    void aLineBreakIsTheCallersFault() {
        QVERIFY_THROWS_EXCEPTION(std::logic_error, LaunchMessages::frame("a\nb"));
    }
};

VANTREL_TEST_CLASS(LaunchMessagesTest)
#include "LaunchMessagesTest.moc"
