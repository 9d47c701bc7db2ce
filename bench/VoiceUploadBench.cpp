// Heap held while a recording is uploaded for transcription, as the voice request does it: the file
// read whole on a worker, then sent as the transcription form through the backend client, to a local
// server that counts the body and drops it as it arrives (its own read buffers are the only heap it
// adds, a few hundred KiB at most).
//
// voiceUpload/<minutes>: a recording of that length at 64 kbit/s, above what the recorder's AAC at
// 16 kHz mono writes. Counters: file_MiB; heap_peak_MiB, the peak of heap bytes in use above the
// start of the upload, highest over the runs; goal_MiB, three times the file plus 1 MiB.
#include "API/API.h"
#include "API/Multipart.h"
#include "API/RequestMaker.h"
#include "BenchMain.h"
#include "HeapPeak.h"
#include "Platform/Async/Worker.h"
#include "Platform/Config/DeploymentConfig.h"
#include "Platform/Storage/AppFiles.h"
#include "Support/Await.h"
#include "Support/FakeTokenProvider.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <algorithm>

using TestSupport::awaitTask;

namespace {

constexpr double mebibyte = 1024.0 * 1024.0;
constexpr qint64 bytesPerMinute = 64'000 / 8 * 60;

// Answers each request with a transcription once its whole body has come, keeping none of it.
class SinkServer {
public:
    SinkServer() {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
            while (QTcpSocket *socket = server_.nextPendingConnection())
                serve(socket);
        });
    }
    QUrl origin() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort())); }

private:
    void serve(QTcpSocket *socket) {
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        auto head = std::make_shared<QByteArray>();
        auto bodyLeft = std::make_shared<qint64>(-1);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, head, bodyLeft] {
            while (socket->bytesAvailable() > 0) {
                if (*bodyLeft < 0) {
                    head->append(socket->read(4096));
                    const qsizetype end = head->indexOf("\r\n\r\n");
                    if (end < 0)
                        continue;
                    const qsizetype at = head->toLower().indexOf("content-length:");
                    const qsizetype lineEnd = head->indexOf("\r\n", at);
                    *bodyLeft = head->mid(at + 15, lineEnd - at - 15).trimmed().toLongLong() -
                                (head->size() - end - 4);
                    head->clear();
                } else {
                    *bodyLeft -= socket->skip(64 * 1024);
                }
            }
            if (*bodyLeft == 0) {
                const QByteArray body = R"({"text":"Sunny over the harbour"})";
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n"
                              "Content-Length: " +
                              QByteArray::number(body.size()) + "\r\n\r\n" + body);
                socket->disconnectFromHost();
                *bodyLeft = -2;
            }
        });
    }

    QTcpServer server_;
};

QCoro::Task<QString> upload(API::API &api, QString path) {
    const auto readWhole = [path] {
        return Platform::readPrivateFile(path, Platform::FileCap::recording).value();
    };
    QByteArray recording = co_await Platform::onWorker(readWhole);
    const API::SpeechToTextResponse answer =
        co_await api.speechToText(std::move(recording), QStringLiteral("sv"));
    co_return answer.text;
}

void voiceUpload(benchmark::State &state) {
    const qint64 fileBytes = state.range(0) * bytesPerMinute;
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("take.m4a"));
    {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QByteArray chunk(64 * 1024, '\0');
        for (qsizetype i = 0; i < chunk.size(); ++i)
            chunk[i] = char(i * 131 % 251);
        for (qint64 written = 0; written < fileBytes; written += chunk.size())
            file.write(chunk.constData(), std::min<qint64>(chunk.size(), fileBytes - written));
    }
    SinkServer server;
    auto manager = API::makeNetworkAccessManager();
    Platform::DeploymentConfig deployment;
    deployment.backendOrigin = server.origin();
    API::API api(std::make_shared<API::RequestMaker>(manager), std::make_shared<API::StreamOpener>(manager),
                 std::make_shared<TestSupport::FakeTokenProvider>(), std::nullopt, deployment,
                 QStringLiteral("DEVICE-1"));
    std::size_t peak = 0;
    for (auto _ : state) {
        // The last upload's reply, and the body it holds, go first: freed during this run, they would
        // hide as much of it from the peak.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        HeapPeak::reset();
        const QString text = awaitTask(upload(api, path));
        benchmark::DoNotOptimize(text);
        peak = std::max(peak, HeapPeak::peakSinceReset().value_or(0));
    }
    state.counters["file_MiB"] = double(fileBytes) / mebibyte;
    state.counters["heap_peak_MiB"] = double(peak) / mebibyte;
    state.counters["goal_MiB"] = 3.0 * double(fileBytes) / mebibyte + 1.0;
}

} // namespace

BENCHMARK(voiceUpload)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();

VANTREL_BENCH_GROUP(voice_upload)(int argc, char **argv) {
    return Bench::runBenchmarks(argc, argv);
}
