// Peak resident memory of the request path against a hostile local server that writes as fast as the
// connection takes it. What the figures must show is that memory follows the caps, not the server:
//
// plainEndlessBody/<cap KiB>: a plain POST through the backend client's request maker, with the cap
// of the identity client (1 MiB) or of the backend client (64 MiB), answered by a body without
// Content-Length that never ends; the request fails at its cap. Where Qt reads ahead of the cap check
// (no read buffer), the process holds what the server pushed meanwhile.
// stalledStream/<pause ms>: a streamed reply through the backend client's stream opener whose
// consumer takes one chunk and then stops pulling for the pause; the server is paused by the read
// buffer instead of filling this process.
//
// Counters: peak_rss_MiB, the highest resident memory above the start of the run (the process's high
// water mark, reset before each run); server_MiB, what the server got into the connection (the
// kernel's socket buffers take their share of it).
#include "API/RequestMaker.h"
#include "BenchMain.h"
#include "Platform/Async/Error.h"
#include "Support/Await.h"
#include "Support/HostileServer.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QTimer>
#include <benchmark/benchmark.h>

using TestSupport::awaitTask;
using TestSupport::HostileReply;
using TestSupport::HostileServer;

namespace {

constexpr double mebibyte = 1024.0 * 1024.0;

qint64 statusKiB(const char *field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

// Peak resident memory from now on: the kernel's high water mark, set back to the current size.
class PeakRss {
public:
    PeakRss() {
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        if (clear.open(QIODevice::WriteOnly))
            clear.write("5");
        start_ = statusKiB("VmRSS:");
    }
    double aboveStartMiB() const { return double(statusKiB("VmHWM:") - start_) * 1024.0 / mebibyte; }

private:
    qint64 start_ = 0;
};

std::shared_ptr<QNetworkAccessManager> manager() {
    static auto shared = API::makeNetworkAccessManager();
    return shared;
}

API::Request post(const QUrl &url) {
    API::Request request;
    request.url = url;
    request.method = "POST";
    request.headers = {{"Content-Type", "application/json"}};
    request.body = "{}";
    return request;
}

void plainEndlessBody(benchmark::State &state) {
    HostileServer server;
    server.answerWith(HostileReply::endless(QByteArray(64 * 1024, ' ')));
    API::RequestMaker maker(manager());
    API::Request request = post(server.url());
    request.maxResponseBytes = state.range(0) * 1024;
    const auto send = [&] {
        try {
            awaitTask(maker.makeDataRequest(request));
        } catch (const Platform::Error &) {
        }
    };
    send(); // the first request sets up Qt's network stack, which stays
    const qint64 warmUp = server.bytesSent();
    double peak = 0;
    for (auto _ : state) {
        const PeakRss rss;
        send();
        peak = std::max(peak, rss.aboveStartMiB());
    }
    state.counters["peak_rss_MiB"] = peak;
    state.counters["server_MiB"] =
        double(server.bytesSent() - warmUp) / mebibyte / double(state.iterations());
}

void stalledStream(benchmark::State &state) {
    const auto pause = std::chrono::milliseconds(state.range(0));
    HostileServer server;
    server.answerWith(
        HostileReply::endless(QByteArray("data: {\"conversation_id\": \"c1\"}\n\n").repeated(2000),
                              {{"Content-Type", "text/event-stream"}}));
    API::StreamOpener opener(manager());
    double peak = 0;
    for (auto _ : state) {
        const PeakRss rss;
        API::Request request;
        request.url = server.url();
        request.method = "POST";
        request.body = "{}";
        API::StreamedResponse response = awaitTask(opener.open(request));
        awaitTask(response.body->read()); // one chunk, then the consumer stops pulling
        QEventLoop idle;
        QTimer::singleShot(pause, &idle, &QEventLoop::quit);
        idle.exec();
        peak = std::max(peak, rss.aboveStartMiB());
    }
    state.counters["peak_rss_MiB"] = peak;
    state.counters["server_MiB"] = double(server.bytesSent()) / mebibyte / double(state.iterations());
}

} // namespace

BENCHMARK(plainEndlessBody)
    ->Arg(1024)
    ->Arg(64 * 1024)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(stalledStream)->Arg(50)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

VANTREL_BENCH_GROUP(http_memory)(int argc, char **argv) {
    return Bench::runBenchmarks(argc, argv);
}
