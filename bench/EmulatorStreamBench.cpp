// Heap the emulator holds while it streams a long scripted reply, as `scripts/run` and the benches'
// replies have it do: every event is the whole reply so far, so the bytes on the wire grow with the
// square of the reply while what the emulator holds must not grow with its events. The client here
// is a plain socket that reads and drops every byte as it comes.
//
// emulatorReplyHeap/<characters>/<characters per event>: a reply of words of that length. Counters:
// events; wire_MiB, the body the client read; heap_peak_MiB, the peak of heap bytes in use above the
// start of the request, in the whole program (the emulator's thread and the reading client).
#include "BenchMain.h"
#include "Emulator/Server.h"
#include "HeapPeak.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpSocket>

#include <algorithm>
#include <random>

namespace {

// Words of a small vocabulary until the text has `characters` of them, cut there.
QString wordsReply(qsizetype characters) {
    static const QStringList vocabulary{
        QStringLiteral("lighthouse"), QStringLiteral("harbour"), QStringLiteral("keeper"),
        QStringLiteral("lamp"),       QStringLiteral("the"),     QStringLiteral("of"),
        QStringLiteral("stone"),      QStringLiteral("night"),   QStringLiteral("beam"),
        QStringLiteral("a"),          QStringLiteral("tower"),   QStringLiteral("coast"),
        QStringLiteral("signal"),     QStringLiteral("ships"),   QStringLiteral("and"),
        QStringLiteral("tall"),       QStringLiteral("storm"),   QStringLiteral("light")};
    std::mt19937 random(7);
    QString text;
    text.reserve(characters + 16);
    while (text.size() < characters) {
        if (!text.isEmpty())
            text += u' ';
        text += vocabulary.at(qsizetype(random() % vocabulary.size()));
    }
    text.truncate(characters);
    return text;
}

QByteArray streamRequest(const Emulator::Server &server, const QString &accessToken) {
    const QJsonObject message{
        {QStringLiteral("id"), QStringLiteral("user-1")},
        {QStringLiteral("author"), QJsonObject{{QStringLiteral("role"), QStringLiteral("user")}}},
        {QStringLiteral("content"),
         QJsonObject{{QStringLiteral("content_type"), QStringLiteral("text")},
                     {QStringLiteral("parts"), QJsonArray{QStringLiteral("Hi")}}}}};
    const QByteArray body =
        QJsonDocument(QJsonObject{{QStringLiteral("action"), QStringLiteral("next")},
                                  {QStringLiteral("parent_message_id"), QStringLiteral("root-1")},
                                  {QStringLiteral("model"), QStringLiteral("qrm-3.5")},
                                  {QStringLiteral("history_and_training_disabled"), false},
                                  {QStringLiteral("messages"), QJsonArray{message}}})
            .toJson(QJsonDocument::Compact);
    return "POST " + server.backendBaseUrl().path().toUtf8() +
           "/conversation HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
           "Accept: text/event-stream\r\nTVK-Client-Type: ios\r\nTVK-Device-Id: bench\r\n"
           "Authorization: Bearer " +
           accessToken.toUtf8() +
           "\r\nConnection: close\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// Sends the request and reads the answer to its end, keeping only its size and its last bytes.
struct Received {
    qint64 bytes = 0;
    QByteArray tail;
};
Received readToEnd(quint16 port, const QByteArray &request) {
    QTcpSocket socket;
    socket.setReadBufferSize(1024 * 1024);
    Received received;
    QEventLoop loop;
    QObject::connect(&socket, &QTcpSocket::readyRead, &loop, [&] {
        while (socket.bytesAvailable() > 0) {
            const QByteArray bytes = socket.read(256 * 1024);
            received.bytes += bytes.size();
            received.tail = (received.tail + bytes).right(64);
        }
    });
    QObject::connect(&socket, &QTcpSocket::disconnected, &loop, &QEventLoop::quit);
    QObject::connect(&socket, &QTcpSocket::errorOccurred, &loop, &QEventLoop::quit);
    socket.connectToHost(QHostAddress::LocalHost, port);
    socket.write(request);
    loop.exec();
    return received;
}

void emulatorReplyHeap(benchmark::State &state) {
    const QString reply = wordsReply(state.range(0));
    const int chunk = int(state.range(1));
    Emulator::Options options;
    options.port = 0;
    options.knobs.stream.chunkChars = chunk;
    options.knobs.stream.paceMs = 0;
    Emulator::Server server(options);
    const QByteArray request = streamRequest(server, server.signIn().accessToken);
    std::size_t peak = 0;
    Received received;
    for (auto _ : state) {
        server.queueReply(reply);
        HeapPeak::reset();
        received = readToEnd(server.port(), request);
        peak = std::max(peak, HeapPeak::peakSinceReset().value_or(0));
        if (!received.tail.contains("data: [DONE]")) {
            state.SkipWithError("the reply did not end with [DONE]");
            break;
        }
    }
    const auto mebibytes = [](double bytes) { return bytes / (1024.0 * 1024.0); };
    state.counters["events"] = double((reply.size() + chunk - 1) / chunk);
    state.counters["wire_MiB"] = mebibytes(double(received.bytes));
    state.counters["heap_peak_MiB"] = mebibytes(double(peak));
}

} // namespace

// 10,000, 20,000 and 100,000 words of the vocabulary above, at the stream knobs' default chunk.
BENCHMARK(emulatorReplyHeap)
    ->Args({58'512, 24})
    ->Args({117'024, 24})
    ->Args({585'121, 24})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

VANTREL_BENCH_GROUP(emulator_stream)(int argc, char **argv) {
    return Bench::runBenchmarks(argc, argv);
}
