// The reader without a network: the line rules, line ends across chunk boundaries, the limits, the
// status check, and how the stream ends (body end, with or without the closing "[DONE]", transfer
// failure, cancel, consumer gone).
#include "EventSourceTestSupport.h"

#include "EventSource/Line.h"

#include "Support/Await.h"
#include "Support/TestMain.h"

#include <QRandomGenerator>
#include <QTest>
#include <QThread>

#include <mutex>

using namespace EventSource;
using namespace EventSourceTestSupport;
using TestSupport::awaitTask;

namespace {

struct Fixture {
    std::shared_ptr<CapturingLogger> logger = std::make_shared<CapturingLogger>();
    std::shared_ptr<Transfer> transfer = std::make_shared<Transfer>();
    Limits limits;

    EventSource::EventSource reader() const { return EventSource::EventSource(limits, Logging::Log(logger)); }
    std::unique_ptr<FakeBody> body() const { return std::make_unique<FakeBody>(transfer); }

    Platform::AsyncStream<QString> open(std::optional<int> status = 200, std::stop_token stop = {}) {
        return awaitTask(reader().objects(status, body(), objectDecoder(), stop));
    }
    std::exception_ptr refusal(std::optional<int> status, std::stop_token stop = {}) {
        try {
            open(status, stop);
        } catch (...) {
            return std::current_exception();
        }
        return nullptr;
    }
};

// "event|value" for each message, "-" for no event name.
QStringList messagesOf(const QList<QByteArray> &chunks, QStringList *logs = nullptr) {
    Fixture f;
    f.transfer->chunks.assign(chunks.begin(), chunks.end());
    auto stream = awaitTask(f.reader().messages(200, f.body(), objectDecoder()));
    const auto drained = awaitTask(drain(std::move(stream)));
    if (drained.error)
        std::rethrow_exception(drained.error);
    QStringList texts;
    for (const auto &message : drained.values)
        texts << message.event.value_or(QStringLiteral("-")) + u'|' + message.data;
    if (logs)
        *logs = f.logger->lines();
    return texts;
}

// Reads the bytes the splitter keeps readable after a line, as a parser reading the line in place
// does: where they are missing, the address sanitizer stops the test.
void readRoomAfter(QByteArrayView line) {
    volatile unsigned char sum = 0;
    for (qsizetype i = 0; i < LineSplitter::lineRoom; ++i)
        sum = sum ^ static_cast<unsigned char>(line.data()[line.size() + i]);
}

QList<QByteArray> linesOf(const QList<QByteArray> &chunks,
                          qsizetype maxLineBytes = LineSplitter::defaultMaxLineBytes) {
    LineSplitter splitter(maxLineBytes);
    QList<QByteArray> lines;
    const auto take = [&] {
        while (auto line = splitter.nextLine()) {
            readRoomAfter(*line);
            lines << line->toByteArray();
        }
    };
    for (const QByteArray &chunk : chunks) {
        splitter.append(chunk);
        take();
    }
    splitter.finish();
    take();
    return lines;
}

// A chunk allocated to its size, as a transfer may hand one over.
QByteArray exactly(QByteArray bytes) {
    bytes.squeeze();
    return bytes;
}

QList<QByteArray> randomSplit(const QByteArray &body, QRandomGenerator &random) {
    QList<QByteArray> chunks;
    for (qsizetype at = 0; at < body.size();) {
        const qsizetype size = 1 + random.bounded(qsizetype(12));
        chunks << body.mid(at, size);
        at += size;
    }
    return chunks;
}

const QString undecodable =
    QStringLiteral("info: Could not decode the expected object TestValue. Continuing.");
const QString ping = QStringLiteral("debug: Received a ping!");

} // namespace

class EventSourceTest : public QObject {
    Q_OBJECT

private slots:
    void parsesLines_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<Line::Kind>("kind");
        QTest::addColumn<QByteArray>("field");
        QTest::addColumn<QByteArray>("value");
        using K = Line::Kind;
        const auto row = [](const char *line, K kind, QByteArray field, QByteArray value) {
            QTest::newRow(line) << QByteArray(line) << kind << field << value;
        };
        row("data: x", K::data, {}, "x");
        row("data:x", K::data, {}, "x");
        row("data:  x", K::data, {}, " x");
        row("data: x ", K::data, {}, "x ");
        row("data:\tx", K::data, {}, "\tx");
        row("data: a: b", K::data, {}, "a: b");
        row("data", K::data, {}, "");
        row("data: [DONE]", K::done, {}, "");
        row("data:[DONE]", K::done, {}, "");
        row("data:  [DONE]", K::data, {}, " [DONE]");
        row("data: [DONE] ", K::data, {}, "[DONE] ");
        row(":", K::comment, {}, "");
        row(": keep-alive", K::comment, {}, " keep-alive");
        row("id: 7", K::id, {}, "7");
        row("event: ping", K::event, {}, "ping");
        row("retry: soon", K::retry, {}, "soon");
        row("Data: x", K::unknown, "Data", "x");
        row("foo", K::unknown, "foo", "");
        row("", K::emptyLine, {}, "");
    }
    void parsesLines() {
        QFETCH(QByteArray, line);
        QFETCH(Line::Kind, kind);
        QFETCH(QByteArray, field);
        QFETCH(QByteArray, value);
        QCOMPARE(Line::parse(line), (Line{kind, field, value}));
    }

    // The reader's line rules, each body fed whole.
    void readsEvents_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QStringList>("logs");
        const QString a = QStringLiteral("-|{\"a\":1}");
        const QString b = QStringLiteral("-|{\"a\":2}");
        QTest::newRow("one space or none")
            << QByteArray("data: {\"a\":1}\ndata:{\"a\":1}\n") << QStringList{a, a} << QStringList{};
        QTest::newRow("one value per line, no empty lines")
            << QByteArray("data: {\"a\":1}\ndata: {\"a\":2}\ndata: {\"a\":1}\n") << QStringList{a, b, a}
            << QStringList{};
        QTest::newRow("halves are never joined") << QByteArray("data: {\"a\":\ndata: 1}\n") << QStringList{}
                                                 << QStringList{undecodable, undecodable};
        QTest::newRow("[DONE] does not end the stream")
            << QByteArray("data: {\"a\":1}\ndata: [DONE]\ndata: {\"a\":2}\n") << QStringList{a, b}
            << QStringList{};
        QTest::newRow("[DONE] after two spaces is data")
            << QByteArray("data:  [DONE]\n") << QStringList{} << QStringList{undecodable};
        QTest::newRow("ping is dropped") << QByteArray("event: ping\ndata: {\"a\":1}\ndata: {\"a\":2}\n")
                                         << QStringList{b} << QStringList{ping};
        QTest::newRow("ping across an empty line and a comment")
            << QByteArray("event: ping\n\n: hi\ndata: {\"a\":1}\ndata: {\"a\":2}\n") << QStringList{b}
            << QStringList{ping};
        QTest::newRow("ping as data is data")
            << QByteArray("data: ping\n") << QStringList{} << QStringList{undecodable};
        QTest::newRow("the latest event name, for one message")
            << QByteArray("event: first\nevent: second\ndata: {\"a\":1}\ndata: {\"a\":2}\n")
            << QStringList{QStringLiteral("second|{\"a\":1}"), b} << QStringList{};
        QTest::newRow("an undecodable line takes the event name")
            << QByteArray("event: x\ndata: nope\ndata: {\"a\":1}\n") << QStringList{a}
            << QStringList{undecodable};
        QTest::newRow("data without colon is empty data")
            << QByteArray("data\n") << QStringList{} << QStringList{undecodable};
        QTest::newRow("lines that change nothing")
            << QByteArray(
                   ":\n: comment\nid: 7\nretry: 1000\nfoo: bar\nDATA: {\"a\":1}\n\n\ndata: {\"a\":1}\n")
            << QStringList{a} << QStringList{};
        QTest::newRow("invalid JSON between valid values")
            << QByteArray("data: {\"a\":1}\ndata: {\"a\":}\ndata: {\"a\":2}\n") << QStringList{a, b}
            << QStringList{undecodable};
        QTest::newRow("CR LF, CR and LF")
            << QByteArray("data: {\"a\":1}\r\ndata: {\"a\":2}\rdata: {\"a\":1}\n\r\n") << QStringList{a, b, a}
            << QStringList{};
        QTest::newRow("line separators inside a string")
            << QByteArray("data: {\"a\":\"x\xe2\x80\xa8y\xe2\x80\xa9z\xc2\x85\"}\n")
            << QStringList{QStringLiteral("-|{\"a\":\"x\u2028y\u2029z\u0085\"}")} << QStringList{};
        QTest::newRow("last line without a terminator")
            << QByteArray("data: {\"a\":1}") << QStringList{a} << QStringList{};
        QTest::newRow("empty body") << QByteArray() << QStringList{} << QStringList{};
    }
    void readsEvents() {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, messages);
        QFETCH(QStringList, logs);
        QStringList logged;
        QCOMPARE(messagesOf({body}, &logged), messages);
        QCOMPARE(logged, logs);
    }

    // Wherever the transfer cuts the body, the lines and the values are the same.
    void chunkBoundariesChangeNothing() {
        const QByteArray body =
            "event: ping\r\ndata: {\"a\":0}\r\n: c\r\rdata: {\"t\":\"\xe2\x80\xa8\xf0\x9f\x92\xa1\"}\r"
            "\ndata: {\"a\":1}\n\nid: 3\r\nevent: e\rdata: [DONE]\r\ndata: {\"a\":2}\r";
        const auto lines = linesOf({body});
        QCOMPARE(lines.size(), 11);
        const QStringList messages = messagesOf({body});
        QCOMPARE(messages.size(), 3);
        for (qsizetype cut = 0; cut <= body.size(); ++cut)
            QCOMPARE(linesOf({body.left(cut), body.mid(cut)}), lines);
        QRandomGenerator random(20261213);
        for (int round = 0; round < 200; ++round) {
            const auto chunks = randomSplit(body, random);
            QCOMPARE(linesOf(chunks), lines);
            QCOMPARE(messagesOf(chunks), messages);
        }
    }

    // Long lines in chunks above and below the size from which a chunk that starts a line becomes the
    // buffer (smaller ones are copied into the room the lines before left): the same lines, and the
    // chunks, still shared with the transfer, stay as they came.
    void chunksLargeAndSmallGiveTheSameLines() {
        QByteArray body;
        for (const qsizetype length : {10, 70'000, 3, 200'000, 0, 65'536, 12})
            body += QByteArray(length, char('a' + length % 26)) + '\n';
        const auto lines = linesOf({body});
        QCOMPARE(lines.size(), 7);
        for (const qsizetype size :
             {qsizetype(7), qsizetype(40'000), qsizetype(65'536), qsizetype(65'537), qsizetype(150'000)}) {
            QList<QByteArray> chunks;
            for (qsizetype at = 0; at < body.size(); at += size)
                chunks << body.mid(at, size);
            QCOMPARE(linesOf(chunks), lines);
            QCOMPARE(chunks.join(), body);
        }
    }

    // The room after a line holds wherever the line ends: at the end of a chunk allocated to its size
    // (one large enough to become the buffer, one small enough to be copied in, one whose CR's LF comes
    // later), at the limit, or unterminated at the end of the body.
    void everyLineHasRoomAfterIt_data() {
        QTest::addColumn<QByteArrayList>("chunks");
        QTest::addColumn<qsizetype>("maxLineBytes");
        QTest::addColumn<QByteArrayList>("lines");
        const QByteArray large(70'000, 'a');
        const qsizetype noLimit = LineSplitter::defaultMaxLineBytes;
        QTest::newRow("large chunk, line feed last")
            << QByteArrayList{exactly("x\n" + large + '\n')} << noLimit << QByteArrayList{"x", large};
        QTest::newRow("large chunk, no end")
            << QByteArrayList{exactly(large)} << noLimit << QByteArrayList{large};
        QTest::newRow("small chunks") << QByteArrayList{exactly("ab\r"), exactly("\ncd\n"), exactly("e")}
                                      << noLimit << QByteArrayList{"ab", "cd", "e"};
        QTest::newRow("a line at the limit")
            << QByteArrayList{exactly("12345678\n"), exactly("1234"), exactly("5678\r")} << qsizetype(8)
            << QByteArrayList{"12345678", "12345678"};
    }
    void everyLineHasRoomAfterIt() {
        QFETCH(QByteArrayList, chunks);
        QFETCH(qsizetype, maxLineBytes);
        QFETCH(QByteArrayList, lines);
        QCOMPARE(linesOf(chunks, maxLineBytes), lines);
    }

    // Each kind of line end gives the lines of the same body ended by LF, wherever the transfer cuts
    // it: in two chunks at every boundary, and byte by byte (which, read by the stream, gives the same
    // values too). Runs of lines ended by CR alone come before an LF, so the search for the next LF
    // spans several lines and chunks.
    void lineEndsGiveWhatTheSameBodyEndedByLineFeedsGive_data() {
        QTest::addColumn<QByteArray>("end");
        QTest::addColumn<QByteArray>("lastEnd");
        QTest::newRow("LF") << QByteArray("\n") << QByteArray("\n");
        QTest::newRow("CR LF") << QByteArray("\r\n") << QByteArray("\r\n");
        QTest::newRow("CR") << QByteArray("\r") << QByteArray("\r");
        QTest::newRow("CR, the last line LF") << QByteArray("\r") << QByteArray("\n");
        QTest::newRow("CR, the last line without an end") << QByteArray("\r") << QByteArray();
    }
    void lineEndsGiveWhatTheSameBodyEndedByLineFeedsGive() {
        QFETCH(QByteArray, end);
        QFETCH(QByteArray, lastEnd);
        const QByteArrayList lines{
            "data: {\"a\":1}", "", "", ": c", "event: e", "data: {\"a\":2}", "", "id: 3", "data: {\"a\":3}"};
        const QByteArray body = lines.join(end) + lastEnd;
        const QByteArray lineFeeds = lines.join('\n') + (lastEnd.isEmpty() ? "" : "\n");
        const auto expectedLines = linesOf({lineFeeds});
        const QStringList expectedMessages = messagesOf({lineFeeds});
        QCOMPARE(expectedLines.size(), lines.size());
        QCOMPARE(expectedMessages.size(), 3);
        QList<QByteArray> bytes;
        for (char c : body)
            bytes << QByteArray(1, c);
        QCOMPARE(linesOf(bytes), expectedLines);
        QCOMPARE(messagesOf(bytes), expectedMessages);
        for (qsizetype cut = 0; cut <= body.size(); ++cut)
            QCOMPARE(linesOf({body.left(cut), body.mid(cut)}), expectedLines);
    }

    void aLineLongerThanTheLimitFails() {
        LineSplitter splitter(8);
        splitter.append("12345678\n123456");
        QCOMPARE(splitter.nextLine(), std::optional<QByteArrayView>("12345678"));
        QCOMPARE(splitter.nextLine(), std::nullopt);
        // Many short lines in one chunk are no long line.
        splitter.append("78\na\nb\nc\nd\ne\nf\n");
        QCOMPARE(splitter.nextLine(), std::optional<QByteArrayView>("12345678"));
        for (int i = 0; i < 6; ++i)
            QVERIFY(splitter.nextLine());
        // The limit holds before any terminator comes, however the bytes arrive.
        for (char c : QByteArray("123456789")) {
            splitter.append(QByteArray(&c, 1));
            if (c != '9')
                QCOMPARE(splitter.nextLine(), std::nullopt);
        }
        QVERIFY_THROWS_EXCEPTION(LineTooLongError, splitter.nextLine());

        // In the reader: the values before it are delivered, then the stream ends with the error and
        // the transfer stops.
        Fixture f;
        f.limits.maxLineBytes = 16;
        f.transfer->chunks = {"data: {\"a\":1}\n", "data: {\"a\":", "\"0123456789\"}\n", "data: {\"a\":2}\n"};
        const auto drained = awaitTask(drain(f.open()));
        QCOMPARE(drained.values, QStringList{"{\"a\":1}"});
        QVERIFY(as<LineTooLongError>(drained.error));
        QVERIFY(f.transfer->stopped);

        // A line that never ends, in pieces too small to end one each: the error comes once the limit
        // is passed, not after whatever the transfer would send.
        Fixture endless;
        endless.limits.maxLineBytes = 16;
        endless.transfer->ended = false;
        endless.transfer->chunks.assign(1000, "data");
        const auto cut = awaitTask(drain(endless.open()));
        QVERIFY(as<LineTooLongError>(cut.error));
        QVERIFY(endless.transfer->stopped);
        QCOMPARE(endless.transfer->reads, 5);
    }

    // A refused response never becomes a stream; its body is read up to the limit and no further.
    void theStatusIsCheckedBeforeTheBody_data() {
        QTest::addColumn<std::optional<int>>("status");
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("truncated");
        const auto http = int(EventSourceError::Kind::httpError);
        QTest::newRow("401 with a JSON body")
            << std::optional<int>(401) << QList<QByteArray>{"{\"detail\":", "\"no\"}"} << http
            << QByteArray("{\"detail\":\"no\"}") << false;
        QTest::newRow("199") << std::optional<int>(199) << QList<QByteArray>{} << http << QByteArray()
                             << false;
        QTest::newRow("300") << std::optional<int>(300) << QList<QByteArray>{"x"} << http << QByteArray("x")
                             << false;
        QTest::newRow("not HTTP") << std::optional<int>() << QList<QByteArray>{"raw"}
                                  << int(EventSourceError::Kind::notHTTPResponse) << QByteArray("raw")
                                  << false;
        QTest::newRow("exactly the limit")
            << std::optional<int>(500) << QList<QByteArray>{"0123456789", "abcdef"} << http
            << QByteArray("0123456789abcdef") << false;
        QTest::newRow("over the limit")
            << std::optional<int>(500) << QList<QByteArray>{"0123456789", "abcdefgh", "never read"} << http
            << QByteArray("0123456789abcdef") << true;
    }
    void theStatusIsCheckedBeforeTheBody() {
        QFETCH(std::optional<int>, status);
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(int, kind);
        QFETCH(QByteArray, body);
        QFETCH(bool, truncated);
        Fixture f;
        f.limits.maxErrorBodyBytes = 16;
        f.transfer->chunks.assign(chunks.begin(), chunks.end());
        const std::exception_ptr refusal = f.refusal(status);
        const auto error = as<EventSourceError>(refusal);
        QVERIFY(error);
        QCOMPARE(int(error->kind()), kind);
        QCOMPARE(error->statusCode(), status.value_or(0));
        QCOMPARE(error->body(), body);
        QCOMPARE(error->isBodyTruncated(), truncated);
        QCOMPARE(f.transfer->chunks.size(), truncated ? 1u : 0u);
        QVERIFY(f.transfer->stopped);
        QVERIFY(f.logger->lines().isEmpty());
    }

    void failuresBeforeTheStreamAreThrown() {
        // Reading the refused body fails: that failure is thrown instead.
        Fixture lost;
        lost.transfer->chunks = {"{\"detail\":"};
        lost.transfer->failure = std::make_exception_ptr(LostConnection());
        QVERIFY(as<LostConnection>(lost.refusal(502)));
        // A cancel before the stream exists is thrown, and no body byte is read.
        Fixture cancelled;
        std::stop_source stop;
        stop.request_stop();
        QVERIFY(as<Platform::CancelledError>(cancelled.refusal(200, stop.get_token())));
        QCOMPARE(cancelled.transfer->reads, 0);
        // ... also while the refused body is being read.
        Fixture reading;
        reading.transfer->ended = false;
        std::stop_source later;
        QTimer::singleShot(10, [&later] { later.request_stop(); });
        QVERIFY(as<Platform::CancelledError>(reading.refusal(500, later.get_token())));
        // 204 with an empty body is a stream that ends at once.
        Fixture empty;
        const auto drained = awaitTask(drain(empty.open(204)));
        QVERIFY(drained.values.isEmpty());
        QVERIFY(!drained.error);
    }

    // Each value is handed on when its line arrives, not when the body ends; a failure of the
    // transfer ends the stream with that error after the values delivered.
    void valuesArriveWithTheirLines() {
        Fixture f;
        f.transfer->ended = false;
        auto stream = f.open();
        for (int i = 1; i <= 3; ++i) {
            f.transfer->push(QStringLiteral("data: {\"a\":%1").arg(i).toUtf8());
            f.transfer->push("}\n");
            QCOMPARE(awaitTask(stream.next()), std::optional<QString>(QStringLiteral("{\"a\":%1}").arg(i)));
        }
        f.transfer->failure = std::make_exception_ptr(LostConnection());
        f.transfer->push("data: {\"a\":4}\ndata: {\"a\":");
        const auto drained = awaitTask(drain(std::move(stream)));
        QCOMPARE(drained.values, QStringList{"{\"a\":4}"});
        QVERIFY(as<LostConnection>(drained.error));
    }

    // Short lines are decoded on the main thread; long ones, and shorter ones the decoder parses
    // whole, on the stream's own worker, every one of a stream on the same thread. Wherever the
    // transfer cuts the body, the values come in the order of their lines, whichever thread decoded
    // them.
    void longLinesAreDecodedOnTheStreamsOwnWorker() {
        struct Decoded {
            qsizetype size;
            QThread *thread;
        };
        struct Record {
            std::mutex mutex;
            QList<Decoded> decoded;
            bool askedAmiss = false;
        };
        const qsizetype whole = EventSource::EventSource::workerWholeLineBytes;
        const qsizetype always = EventSource::EventSource::workerLineBytes;
        // Size, whether the decoder parses it whole, whether it goes to the worker.
        const QList<std::tuple<qsizetype, bool, bool>> lines{
            {20, true, false},     {whole - 1, true, false},   {whole, true, true},
            {whole, false, false}, {always - 1, false, false}, {20, false, false},
            {always, false, true}, {always + 999, true, true}, {30, false, false}};
        // An object of exactly `size` bytes, its keys in the order the decoder writes them back: its
        // number, whether it is parsed whole, padding.
        const auto object = [](int n, bool parsedWhole, qsizetype size) {
            QByteArray text = QStringLiteral(R"({"n":%1,"o":%2,"p":")").arg(n).arg(int(parsedWhole)).toUtf8();
            return text + QByteArray(size - text.size() - 2, 'x') + "\"}";
        };
        QByteArray body;
        QStringList expected;
        for (int n = 0; n < lines.size(); ++n) {
            const auto [size, parsedWhole, onWorker] = lines[n];
            const QByteArray data = object(n, parsedWhole, size);
            body += (n % 2 ? "event: e\ndata: " : "data:") + data + (n % 3 ? "\r\n" : "\n\n");
            expected << QString::fromUtf8(data);
        }
        const QThread *main = QThread::currentThread();
        for (const qsizetype chunk : {qsizetype(997), qsizetype(65'537), qsizetype(300'001), body.size()}) {
            auto record = std::make_shared<Record>();
            const ValueDecoder<QString> inner = objectDecoder();
            const ValueDecoder<QString> recording{
                inner.typeName,
                [record, inner](QByteArrayView data) {
                    {
                        const std::lock_guard lock(record->mutex);
                        record->decoded << Decoded{data.size(), QThread::currentThread()};
                    }
                    return inner.decode(data);
                },
                [record, main](QByteArrayView data) {
                    // Asked on the main thread only, and only of a line it may send away.
                    if (QThread::currentThread() != main || data.size() < whole)
                        record->askedAmiss = true;
                    return data.first(16).contains("\"o\":1");
                }};
            Fixture f;
            for (qsizetype at = 0; at < body.size(); at += chunk)
                f.transfer->chunks.push_back(body.mid(at, chunk));
            const auto drained = awaitTask(drain(awaitTask(f.reader().objects(200, f.body(), recording))));
            QVERIFY(!drained.error);
            QCOMPARE(drained.values, expected);
            const std::lock_guard lock(record->mutex);
            QVERIFY(!record->askedAmiss);
            QCOMPARE(record->decoded.size(), lines.size());
            QThread *worker = nullptr;
            for (int n = 0; n < lines.size(); ++n) {
                const auto [size, parsedWhole, onWorker] = lines[n];
                const Decoded &decoded = record->decoded[n];
                QCOMPARE(decoded.size, size);
                QCOMPARE(decoded.thread != main, onWorker);
                if (onWorker)
                    worker = worker ? worker : decoded.thread;
                QVERIFY(!onWorker || decoded.thread == worker);
            }
        }
    }

    // For a stream its writer closes with "[DONE]", a body that ends without that line after its last
    // data line was cut: the values delivered, then the named error, logged. Read by the general rule,
    // the same bodies end normally.
    void aBodyWithoutTheClosingDoneEndsWithTheNamedError_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("values");
        QTest::addColumn<bool>("cut");
        QTest::newRow("closed") << QByteArray("data: {\"a\":1}\n\ndata: [DONE]\n\n") << 1 << false;
        QTest::newRow("closed without a last terminator, then a comment")
            << QByteArray("data: {\"a\":1}\ndata: [DONE]\n: bye") << 1 << false;
        QTest::newRow("cut after a line") << QByteArray("data: {\"a\":1}\n\n") << 1 << true;
        QTest::newRow("cut inside a line") << QByteArray("data: {\"a\":1}\ndata: {\"a\"") << 1 << true;
        QTest::newRow("a value after [DONE]") << QByteArray("data: [DONE]\ndata: {\"a\":1}\n") << 1 << true;
        QTest::newRow("empty") << QByteArray() << 0 << true;
    }
    void aBodyWithoutTheClosingDoneEndsWithTheNamedError() {
        QFETCH(QByteArray, body);
        QFETCH(int, values);
        QFETCH(bool, cut);
        const QString warning =
            QStringLiteral("warn: The stream's body ended without its closing [DONE] line.");
        for (const bool doneRequired : {true, false}) {
            Fixture f;
            f.transfer->chunks = {body};
            Ending ending;
            if (doneRequired)
                ending.withoutDone = std::make_exception_ptr(LostConnection());
            auto stream = awaitTask(f.reader().objects(200, f.body(), objectDecoder(), {}, ending));
            const auto drained = awaitTask(drain(std::move(stream)));
            QCOMPARE(drained.values.size(), values);
            const bool failed = doneRequired && cut;
            QCOMPARE(bool(as<LostConnection>(drained.error)), failed);
            QCOMPARE(bool(drained.error), failed);
            QCOMPARE(f.logger->lines().count(warning), failed ? 1 : 0);
        }
    }

    // The caller's cancel while the body streams: the values delivered, then the end without an error;
    // the transfer stops.
    void aCancelEndsTheStreamQuietly() {
        Fixture f;
        f.transfer->ended = false;
        f.transfer->chunks = {"data: {\"a\":1}\n"};
        std::stop_source stop;
        auto stream = f.open(200, stop.get_token());
        QCOMPARE(awaitTask(stream.next()), std::optional<QString>("{\"a\":1}"));
        QTimer::singleShot(10, [&stop] { stop.request_stop(); });
        QCOMPARE(awaitTask(stream.next()), std::nullopt);
        QVERIFY(f.transfer->stopped);
    }

    // A consumer that stops stops the transfer; one that is slow stops the reading: at most 16
    // values wait for it.
    void theConsumerControlsTheTransfer() {
        // Slow: the producer stops reading while 16 values wait, and reads on when one is taken.
        Fixture slow;
        slow.transfer->ended = false;
        for (int i = 0; i < 100; ++i)
            slow.transfer->chunks.push_back("data: {\"a\":1}\n");
        auto stream = slow.open();
        QTRY_COMPARE_WITH_TIMEOUT(slow.transfer->reads, 16, TestSupport::eventWaitMs);
        // The producer and the fake transfer run on posted turns only: once those are given, a read
        // that was to come has come.
        TestSupport::drainEvents();
        QCOMPARE(slow.transfer->reads, 16);
        QCOMPARE(awaitTask(stream.next()), std::optional<QString>("{\"a\":1}"));
        QTRY_COMPARE_WITH_TIMEOUT(slow.transfer->reads, 17, TestSupport::eventWaitMs);
        // Gone while the producer waits for room.
        stream = {};
        QTRY_VERIFY_WITH_TIMEOUT(slow.transfer->stopped, TestSupport::eventWaitMs);
        QCOMPARE(slow.transfer->reads, 17);

        // One chunk of 40 values: they go to the consumer in order, never more than 16 waiting, and
        // the next chunk is read only once all 40 are in and there is room again.
        Fixture batch;
        batch.transfer->ended = false;
        QByteArray lines;
        for (int i = 1; i <= 40; ++i)
            lines += QStringLiteral("data: {\"a\":%1}\n").arg(i).toUtf8();
        batch.transfer->chunks = {lines, "data: {\"a\":41}\n"};
        auto batched = batch.open();
        for (int i = 1; i <= 24; ++i)
            QCOMPARE(awaitTask(batched.next()), std::optional<QString>(QStringLiteral("{\"a\":%1}").arg(i)));
        TestSupport::drainEvents();
        QCOMPARE(batch.transfer->reads, 1);
        QCOMPARE(awaitTask(batched.next()), std::optional<QString>("{\"a\":25}"));
        QTRY_COMPARE_WITH_TIMEOUT(batch.transfer->reads, 2, TestSupport::eventWaitMs);

        // Gone while the producer waits for the transfer.
        Fixture gone;
        gone.transfer->ended = false;
        {
            auto dropped = gone.open();
            TestSupport::drainEvents();
            QVERIFY(!gone.transfer->stopped);
        }
        QTRY_VERIFY_WITH_TIMEOUT(gone.transfer->stopped, TestSupport::eventWaitMs);
    }
};

VANTREL_TEST_CLASS(EventSourceTest)
#include "EventSourceTest.moc"
