// Cost of a streamed reply in the coordinator: a 32 KB reply arriving in 2,000 events (each carrying
// the whole message so far, as the backend writes them) into a conversation with a number of earlier
// messages, from the submit to the end of the reply, through the real client over a transport that
// serves the events from memory. Every event replaces the reply node's content and is one change of
// the coordinator, which builds only the message that grew and shares the rest with the list before:
// what the figures must show is that an event costs about the same after 10, 500 or 5,000 earlier
// messages (nothing walks, decodes or copies the messages that did not change).
//
// streamReply/<earlier messages>/<events>: CPU time of the process for the whole reply, with
// per_event_us the same divided by the events. Building the conversation and the events is not timed.
#include "BenchMain.h"
#include "CoordinatorBenchServices.h"
#include "Logging/Log.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <benchmark/benchmark.h>

#include <chrono>

#include <time.h>

using namespace Tarvik;

namespace {

constexpr qsizetype replyBytes = 32 * 1024;

std::chrono::nanoseconds processCpuTime() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// Serves the prepared event lines, one read each.
class MemoryStreams final : public API::StreamOpenerType {
public:
    std::shared_ptr<const QList<QByteArray>> lines;

    QCoro::Task<API::StreamedResponse> open(API::Request, std::stop_token) override {
        co_return API::StreamedResponse{
            200, {{"Content-Type", "text/event-stream"}}, std::make_unique<Body>(lines)};
    }

private:
    class Body final : public API::ResponseBodyStream {
    public:
        explicit Body(std::shared_ptr<const QList<QByteArray>> lines)
            : lines_(std::move(lines)) {}
        QCoro::Task<std::optional<QByteArray>> read(std::stop_token) override {
            std::optional<QByteArray> line;
            if (next_ < lines_->size())
                line = lines_->at(next_++);
            co_return line;
        }

    private:
        std::shared_ptr<const QList<QByteArray>> lines_;
        qsizetype next_ = 0;
    };
};

QString replyText() {
    static const QStringList words{QStringLiteral("lighthouse"), QStringLiteral("keeper"),
                                   QStringLiteral("the"),        QStringLiteral("beacon"),
                                   QStringLiteral("café"),       QStringLiteral("reef"),
                                   QStringLiteral("**tide**"),   QStringLiteral("of")};
    QString text;
    for (int i = 0; text.size() < replyBytes; ++i)
        text +=
            words[(i * 7) % words.size()] + (i % 13 == 12 ? QStringLiteral(".\n\n") : QStringLiteral(" "));
    text.truncate(replyBytes);
    return text;
}

std::shared_ptr<const QList<QByteArray>> replyEvents(int events) {
    const QString text = replyText();
    auto lines = std::make_shared<QList<QByteArray>>();
    for (int i = 1; i <= events; ++i) {
        const QJsonObject message{
            {"id", "reply-1"},
            {"author", QJsonObject{{"role", "assistant"}}},
            {"create_time", 1702486800.5},
            {"content", QJsonObject{{"content_type", "text"},
                                    {"parts", QJsonArray{text.left(text.size() * i / events)}}}},
            {"metadata", QJsonObject{{"model_slug", "qrm-3.5"}}},
            {"recipient", "all"}};
        const QJsonObject response{
            {"conversation_id", "remote-1"}, {"message", message}, {"error", QJsonValue()}};
        lines->append("data: " + QJsonDocument(response).toJson(QJsonDocument::Compact) + "\n\n");
    }
    lines->append("data: [DONE]\n\n");
    return lines;
}

void streamReply(benchmark::State &state) {
    const int earlier = int(state.range(0));
    const int events = int(state.range(1));
    const auto streams = std::make_shared<MemoryStreams>();
    streams->lines = replyEvents(events);
    const CoordinatorBench::Services services(streams);
    double totalSeconds = 0;
    for (auto _ : state) {
        const auto coordinator = services.coordinator(earlier);
        CoordinatorBench::settle();
        const auto start = processCpuTime();
        CoordinatorBench::submitAndWait(coordinator);
        const double seconds = std::chrono::duration<double>(processCpuTime() - start).count();
        state.SetIterationTime(seconds);
        totalSeconds += seconds;
        if (coordinator->messages().last().text().size() != replyBytes)
            state.SkipWithError("the reply did not arrive whole");
        CoordinatorBench::settle();
    }
    state.counters["per_event_us"] =
        benchmark::Counter(totalSeconds * 1e6 / events, benchmark::Counter::kAvgIterations);
}

BENCHMARK(streamReply)
    ->Args({10, 2000})
    ->Args({500, 2000})
    ->Args({5000, 2000})
    ->Args({10, 50})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

VANTREL_BENCH_GROUP(conversation_coordinator)(int argc, char **argv) {
    return Bench::runBenchmarks(argc, argv);
}
