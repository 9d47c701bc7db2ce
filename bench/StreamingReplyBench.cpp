// What one event of a long streamed reply costs the main thread, end to end: the real client reads
// the event lines from memory, the real reader decodes them and the real coordinator applies each to
// a conversation of 500 earlier messages. Every event carries the whole message so far, so the work
// per event grows with the reply; a full replay of a 2 MB reply would move about 137 GB of JSON, so
// each row replays a window: the reply as it stands at the row's size (not timed), then 256 events
// of 16 more characters each.
//
// streamingReply/<reply bytes>: p50, p99 and max of the main thread's CPU time per event, and the CPU
// of the whole process per event (every thread). Events come one at a time, each once the one before
// has been published, as the backend writes them apart; the main thread's time between two published
// message lists is then everything it does for one event: taking its bytes, whatever decoding runs
// there, applying the value. Thread CPU, not wall time: the machine is shared. Also per event: the
// main thread's mean CPU (the rest of the process's is the reader's worker, which long lines go to),
// the body's reads (chunks) and the main thread's event-loop turns, each a wake-up of its own (a poll
// and the writes that woke it): the hand-overs between threads and the queued calls an event costs.
//
// streamingHandOver: what one trip to a stream's decoding thread and back costs without the decoding:
// an empty job awaited on a serial executor, one at a time, in CPU of the process and of the main
// thread per trip (the thread wake-ups each way and the main thread's turn).
//
// streamingFloor/<reply bytes>: the least any client does for one event of the same window, in CPU of
// the process per event, measured the same way: the event's line is put together from the pieces it
// arrives in (a JSON parser needs it whole), simdjson's on-demand parser finds the reply's text in it,
// only the characters the event adds are converted to UTF-16 (the length of the text before is taken
// as known, not checked) and appended to the text so far. Everything the client does beyond that
// (every field decoded, the check that the text extends the last one, the hand-over between threads,
// the coordinator's change and its published list) is what streamingReply adds to it. The Markdown
// step and the frame of an event are measured by markdown_view_bench and message_list_frame_bench.
#include "BenchMain.h"
#include "CoordinatorBenchServices.h"
#include "MarkdownCorpus.h"

#include "Logging/Log.h"
#include "Platform/Async/Wakeup.h"
#include "Platform/Async/Worker.h"
#include "Support/Await.h"

#include <QAbstractEventDispatcher>
#include <QJsonDocument>
#include <QJsonObject>
#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <algorithm>
#include <chrono>

#include <time.h>

using namespace Tarvik;

namespace {

constexpr int windowEvents = 256;
constexpr qsizetype charactersPerReplyEvent = 16;

std::chrono::nanoseconds cpuTime(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// The content of a JSON string holding text, without its quotes.
QByteArray escapedText(const QString &text) {
    const QByteArray object = QJsonDocument(QJsonObject{{"s", text}}).toJson(QJsonDocument::Compact);
    return object.sliced(6, object.size() - 8); // {"s":"..."}
}

// The events of one window as the backend writes them: the message's fields around the reply's text
// so far. The text is escaped once; each event is its fixed head, a prefix of that escaped text and
// its tail, handed out as three reads without copying, so building the events costs nothing here.
struct Window {
    QByteArray head;
    QByteArray escaped;        // the whole reply's text as a JSON string's content
    QList<qsizetype> prefixes; // escaped bytes of each event's text: the starting event, then the window
    QByteArray tail;

    explicit Window(qsizetype startBytes) {
        const QString text = MarkdownCorpus::mixed(startBytes + windowEvents * charactersPerReplyEvent);
        const QJsonObject message{{"id", "reply-1"},
                                  {"author", QJsonObject{{"role", "assistant"}}},
                                  {"create_time", 1702486800.5},
                                  {"content", QJsonObject{{"content_type", "text"}, {"parts", "\x01"}}},
                                  {"metadata", QJsonObject{{"model_slug", "qrm-3.5"}}},
                                  {"recipient", "all"}};
        const QByteArray whole =
            "data: " +
            QJsonDocument(
                QJsonObject{{"conversation_id", "remote-1"}, {"message", message}, {"error", QJsonValue()}})
                .toJson(QJsonDocument::Compact) +
            "\n\n";
        // "parts" holds one string: the marker splits the line into head and tail.
        const qsizetype marker = whole.indexOf("\"\\u0001\"");
        head = whole.first(marker) + "[\"";
        tail = "\"]" + whole.sliced(marker + 8);
        // Escaping is per character, so the escaped text grows by the escaped form of each new piece.
        escaped = escapedText(text.left(startBytes));
        prefixes.append(escaped.size());
        for (qsizetype event = 1; event <= windowEvents; ++event) {
            escaped += escapedText(
                text.mid(startBytes + (event - 1) * charactersPerReplyEvent, charactersPerReplyEvent));
            prefixes.append(escaped.size());
        }
    }
};

// Events are applied one at a time, as when the backend writes them a few milliseconds apart: the
// next event's bytes come once the coordinator has published the one before.
struct Pace {
    qsizetype applied = 0;
    qsizetype reads = 0;
    std::shared_ptr<Platform::Wakeup> waiting;

    void advance() {
        ++applied;
        if (auto wakeup = std::exchange(waiting, nullptr))
            wakeup->wake();
    }
};

class WindowStreams final : public API::StreamOpenerType {
public:
    std::shared_ptr<const Window> window;
    std::shared_ptr<Pace> pace;

    QCoro::Task<API::StreamedResponse> open(API::Request, std::stop_token) override {
        co_return API::StreamedResponse{
            200, {{"Content-Type", "text/event-stream"}}, std::make_unique<Body>(window, pace)};
    }

private:
    class Body final : public API::ResponseBodyStream {
    public:
        Body(std::shared_ptr<const Window> window, std::shared_ptr<Pace> pace)
            : window_(std::move(window))
            , pace_(std::move(pace)) {}
        QCoro::Task<std::optional<QByteArray>> read(std::stop_token stop) override {
            const qsizetype event = next_ / 3;
            ++pace_->reads;
            while (next_ % 3 == 0 && pace_->applied < event) {
                pace_->waiting = Platform::Wakeup::make();
                co_await pace_->waiting->wait(stop);
            }
            std::optional<QByteArray> bytes;
            if (event < window_->prefixes.size()) {
                switch (next_ % 3) {
                case 0:
                    bytes = window_->head;
                    break;
                case 1:
                    bytes =
                        QByteArray::fromRawData(window_->escaped.constData(), window_->prefixes.at(event));
                    break;
                default:
                    bytes = window_->tail;
                    break;
                }
            } else if (event == window_->prefixes.size() && next_ % 3 == 0) {
                bytes = QByteArrayLiteral("data: [DONE]\n\n");
            }
            ++next_;
            co_return bytes;
        }

    private:
        std::shared_ptr<const Window> window_;
        std::shared_ptr<Pace> pace_;
        qsizetype next_ = 0;
    };
};

// Stamps the main thread's and the process's CPU time at every message list the coordinator
// publishes; the reply's node appears with the first event, so from then on one list is one event.
struct Stamps {
    std::shared_ptr<Pace> pace; // set once the reply starts
    QList<std::chrono::nanoseconds> thread;
    QList<std::chrono::nanoseconds> process;
    QList<qsizetype> reads;
    QList<qsizetype> turns;
    qsizetype turnsSoFar = 0; // counted by the main thread's event dispatcher
    qsizetype replyBytes = 0;

    void stamp(const MessageList &messages) {
        // The placeholder shown while the reply is awaited is no event.
        if (messages.isEmpty() || messages.last().role != Message::Role::assistant ||
            messages.last().isNull())
            return;
        const qsizetype last = messages.last().text().size();
        if (last == replyBytes)
            return;
        replyBytes = last;
        thread.append(cpuTime(CLOCK_THREAD_CPUTIME_ID));
        process.append(cpuTime(CLOCK_PROCESS_CPUTIME_ID));
        reads.append(pace ? pace->reads : 0);
        turns.append(turnsSoFar);
        if (pace)
            pace->advance();
    }
};

double percentile(QList<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    const auto index = qsizetype(fraction * double(values.size() - 1) + 0.5);
    return values.at(std::min(index, values.size() - 1));
}

void streamingReply(benchmark::State &state) {
    const qsizetype startBytes = state.range(0);
    auto streams = std::make_shared<WindowStreams>();
    streams->window = std::make_shared<const Window>(startBytes);
    const CoordinatorBench::Services services(streams);
    QList<double> perEventMs;
    double processMs = 0;
    double mainMs = 0;
    double reads = 0;
    double turns = 0;
    qint64 events = 0;
    for (auto _ : state) {
        auto coordinator = services.coordinator(500);
        CoordinatorBench::settle();
        Stamps stamps;
        Platform::Subscription subscription = coordinator->messagesPublisher().subscribe(
            coordinator.get(), [&stamps](const MessageList &messages) { stamps.stamp(messages); });
        CoordinatorBench::settle();
        stamps = {}; // the list as it was before the reply
        stamps.pace = streams->pace = std::make_shared<Pace>();
        const QMetaObject::Connection turning =
            QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake,
                             [&stamps] { ++stamps.turnsSoFar; });
        CoordinatorBench::submitAndWait(coordinator);
        QObject::disconnect(turning);
        CoordinatorBench::settle();
        if (stamps.thread.size() != windowEvents + 1) {
            state.SkipWithError("the window did not arrive event by event");
            return;
        }
        for (qsizetype i = 1; i < stamps.thread.size(); ++i)
            perEventMs.append(
                std::chrono::duration<double, std::milli>(stamps.thread[i] - stamps.thread[i - 1]).count());
        const auto threadWindow = stamps.thread.last() - stamps.thread.first();
        mainMs += std::chrono::duration<double, std::milli>(threadWindow).count();
        processMs +=
            std::chrono::duration<double, std::milli>(stamps.process.last() - stamps.process.first()).count();
        reads += double(stamps.reads.last() - stamps.reads.first());
        turns += double(stamps.turns.last() - stamps.turns.first());
        events += windowEvents;
        state.SetIterationTime(std::chrono::duration<double>(threadWindow).count());
    }
    state.counters["main_p50_ms"] = percentile(perEventMs, 0.5);
    state.counters["main_p99_ms"] = percentile(perEventMs, 0.99);
    state.counters["main_max_ms"] = *std::max_element(perEventMs.begin(), perEventMs.end());
    state.counters["process_ms_per_event"] = processMs / double(events);
    state.counters["main_ms_per_event"] = mainMs / double(events);
    state.counters["chunks_per_event"] = reads / double(events);
    state.counters["main_turns_per_event"] = turns / double(events);
}

// Both benchmarks run over the same reply sizes, once each, on the CPU time they measure themselves.
// The reader decodes an event's line on the main thread up to 512 KB (448 KB, the largest row below
// that, shows what such a line costs there) and on its own worker from there on.
void replySizes(benchmark::internal::Benchmark *bench) {
    for (const int bytes : {32 * 1024, 128 * 1024, 448 * 1024, 512 * 1024, 1024 * 1024, 2 * 1024 * 1024})
        bench->Arg(bytes);
    bench->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(streamingReply)->Apply(replySizes);

void streamingFloor(benchmark::State &state) {
    const Window window(state.range(0));
    std::string line;
    line.reserve(std::size_t(window.head.size() + window.escaped.size() + window.tail.size()) +
                 simdjson::SIMDJSON_PADDING);
    simdjson::ondemand::parser parser;
    double processMs = 0;
    qint64 events = 0;
    for (auto _ : state) {
        QString text;
        std::size_t convertedBytes = 0;
        std::chrono::nanoseconds start{};
        for (qsizetype event = 0; event < window.prefixes.size(); ++event) {
            if (event == 1) // the starting event makes the reply as it stands at the row's size
                start = cpuTime(CLOCK_PROCESS_CPUTIME_ID);
            line.clear();
            line.append(window.head.constData(), std::size_t(window.head.size()));
            line.append(window.escaped.constData(), std::size_t(window.prefixes.at(event)));
            line.append(window.tail.constData(), std::size_t(window.tail.size()));
            // The JSON text is the line without "data: " and its two line feeds.
            const std::size_t prefix = 6;
            const simdjson::padded_string_view json(line.data() + prefix, line.size() - prefix - 2,
                                                    line.capacity() - prefix);
            simdjson::ondemand::document document = parser.iterate(json);
            std::string_view utf8;
            if (document.at_pointer("/message/content/parts/0").get_string().get(utf8) != simdjson::SUCCESS) {
                state.SkipWithError("the event holds no text");
                return;
            }
            const std::string_view added = utf8.substr(convertedBytes);
            text.append(QString::fromUtf8(added.data(), qsizetype(added.size())));
            convertedBytes = utf8.size();
        }
        const auto elapsed = cpuTime(CLOCK_PROCESS_CPUTIME_ID) - start;
        benchmark::DoNotOptimize(text.constData());
        processMs += std::chrono::duration<double, std::milli>(elapsed).count();
        events += windowEvents;
        state.SetIterationTime(std::chrono::duration<double>(elapsed).count());
    }
    state.counters["process_ms_per_event"] = processMs / double(events);
}

BENCHMARK(streamingFloor)->Apply(replySizes);

QCoro::Task<void> tripsToWorker(Platform::SerialExecutor *worker, int trips) {
    for (int trip = 0; trip < trips; ++trip) {
        auto job = [trip] { return trip; };
        co_await worker->run(job);
    }
}

void streamingHandOver(benchmark::State &state) {
    Platform::SerialExecutor worker;
    double processMs = 0;
    double mainMs = 0;
    qint64 trips = 0;
    for (auto _ : state) {
        const auto processStart = cpuTime(CLOCK_PROCESS_CPUTIME_ID);
        const auto mainStart = cpuTime(CLOCK_THREAD_CPUTIME_ID);
        TestSupport::awaitTask(tripsToWorker(&worker, windowEvents));
        const auto mainElapsed = cpuTime(CLOCK_THREAD_CPUTIME_ID) - mainStart;
        processMs +=
            std::chrono::duration<double, std::milli>(cpuTime(CLOCK_PROCESS_CPUTIME_ID) - processStart)
                .count();
        mainMs += std::chrono::duration<double, std::milli>(mainElapsed).count();
        trips += windowEvents;
        state.SetIterationTime(std::chrono::duration<double>(mainElapsed).count());
    }
    state.counters["process_ms_per_trip"] = processMs / double(trips);
    state.counters["main_ms_per_trip"] = mainMs / double(trips);
}

BENCHMARK(streamingHandOver)->Iterations(4)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

VANTREL_BENCH_GROUP(streaming_reply)(int argc, char **argv) {
    return Bench::runBenchmarks(argc, argv);
}
