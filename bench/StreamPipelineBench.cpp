// Cost of a streamed reply through the event-stream reader's pure path: line splitting, line parsing
// and decoding each data line into a stream response with the shared decoder. Every event carries
// the whole message so far, as the backend writes them, so the event bytes grow with the square of
// the reply; what the figures must show is that the reader adds nothing worse than that: MB/s of
// event bytes stays flat as the reply grows, and 1-byte chunks (a long line arriving in many pieces,
// never rescanned) stay linear too.
//
// streamPipeline/<final text characters>/<new characters per event>/<chunk bytes>/<text>, the text
// plain words (0) or Markdown (1): a reply of the Markdown corpus, full of line breaks and quotes that
// the JSON text escapes, as real replies are. longLineByteByByte: one 4 MB data line fed one byte at a
// time. Only the pipeline is timed, not building the events.
//
// lineEndings/<body bytes>/<line end: 0 LF, 1 CR LF, 2 CR>/<lines: 0 short data lines, 1 empty lines>:
// the same body with each kind of line end, split and parsed (not decoded) in chunks of 1 MiB, the
// most the transport holds for the reader. Lines ended by CR alone must cost about what LF-ended
// ones cost; a splitter that searched the rest of the chunk for an LF at every such line would be
// quadratic in the chunk.
#include "BenchMain.h"
#include "MarkdownCorpus.h"

#include "API/ConversationStreamBodies.h"
#include "EventSource/EventParser.h"
#include "Logging/Log.h"
#include "Platform/Json/JsonCoding.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <benchmark/benchmark.h>

#include <chrono>

#include <time.h>

namespace {

// CPU time of this thread, not wall time: the machine is shared (CI, parallel builds), and time spent
// descheduled is no cost of the pipeline.
struct ThreadClock {
    using duration = std::chrono::nanoseconds;
    static duration now() {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
    }
};

// Reply text: words, spaces and now and then a character outside ASCII, like real replies.
QString plainReplyText(qsizetype bytes) {
    static const QStringList words{
        QStringLiteral("lighthouse"), QStringLiteral("keeper"), QStringLiteral("the"),
        QStringLiteral("beacon"),     QStringLiteral("café"),   QStringLiteral("reef"),
        QStringLiteral("naïve"),      QStringLiteral("tide"),   QStringLiteral("of")};
    QString text;
    for (int i = 0; text.size() < bytes; ++i)
        text += words[(i * 7) % words.size()] + (i % 13 == 12 ? QStringLiteral(". ") : QStringLiteral(" "));
    text.truncate(bytes);
    return text;
}

// The text as a JSON string's content, without its quotes.
QByteArray escaped(const QString &text) {
    const QByteArray object = QJsonDocument(QJsonObject{{"s", text}}).toJson(QJsonDocument::Compact);
    return object.sliced(6, object.size() - 8); // {"s":"..."}
}

// A text escaped once, with the escaped length of each prefix of `step` more characters: escaping
// goes character by character, so each event's text is a prefix of the whole.
struct EscapedReply {
    QByteArray bytes;
    QList<qsizetype> prefixes;

    EscapedReply(const QString &text, qsizetype step) {
        for (qsizetype at = 0; at < text.size(); at += step) {
            bytes += escaped(text.mid(at, step));
            prefixes.append(bytes.size());
        }
    }
};

// One event line as the backend writes it: the message so far with its fixed fields around the text.
QByteArray eventLine(QByteArrayView escapedText) {
    static const QByteArray head =
        R"(data: {"message": {"id": "a3f1c9e0-5b7d-4c2a-9e8f-1d2c3b4a5f60", "author": {"role": "assistant", )"
        R"("name": null, "metadata": {}}, "create_time": 1702486800.123456, "update_time": null, )"
        R"("content": {"content_type": "text", "parts": [")";
    static const QByteArray tail =
        R"("]}, "status": "in_progress", "end_turn": null, "weight": 1.0, "metadata": {"message_type": "next", )"
        R"("model_slug": "qrm-3.5", "timestamp_": "absolute"}, "recipient": "all"}, )"
        R"("conversation_id": "c0ffee00-1234-4abc-8def-00000000beef", "error": null})"
        "\n\n";
    return head + escapedText.toByteArray() + tail;
}

API::ConversationStreamResponse decode(QByteArrayView data) {
    // As a stream's decoder does: the line is parsed where the splitter holds it, with its room after.
    return API::apiDecoder.decode<API::ConversationStreamResponse>(data, nullptr,
                                                                   EventSource::LineSplitter::lineRoom);
}

const Logging::Log &benchLog() {
    static const Logging::Log log(QStringLiteral("eventsource"));
    return log;
}

// Feeds `bytes` in chunks of `chunk` bytes and decodes every data line; the time spent is added.
struct Pipeline {
    EventSource::EventParser parser{benchLog()};
    ThreadClock::duration spent{};
    qint64 events = 0;

    void feed(QByteArrayView bytes, qsizetype chunk, bool end) {
        const auto start = ThreadClock::now();
        for (qsizetype at = 0; at < bytes.size(); at += chunk) {
            // As the transport hands them over: a byte array of its own.
            parser.append(bytes.sliced(at, std::min(chunk, bytes.size() - at)).toByteArray());
            drain();
        }
        if (end) {
            parser.finish();
            drain();
        }
        spent += ThreadClock::now() - start;
    }

    void drain() {
        while (const auto line = parser.nextData()) {
            benchmark::DoNotOptimize(decode(line->data));
            ++events;
        }
    }
};

void report(benchmark::State &state, ThreadClock::duration spent, qint64 events, qint64 bytes) {
    const double seconds = std::chrono::duration<double>(spent).count();
    state.counters["events"] = double(events) / double(state.iterations());
    state.counters["ns/event"] = seconds * 1e9 / double(events);
    state.counters["MB/s"] = double(bytes) / seconds / 1e6;
}

constexpr qsizetype batchBytes = 8 * 1024 * 1024;

void streamPipeline(benchmark::State &state) {
    const qsizetype step = state.range(1);
    const EscapedReply reply(
        state.range(3) ? MarkdownCorpus::mixed(state.range(0)) : plainReplyText(state.range(0)), step);
    const qsizetype chunk = state.range(2);
    ThreadClock::duration spent{};
    qint64 events = 0;
    qint64 bytes = 0;
    for (auto _ : state) {
        Pipeline pipeline;
        // Events are built in batches of a few MB and each batch is fed and timed at once, so reading
        // the clock costs nothing per event and the biggest replies (2 GB of events) need no 2 GB
        // buffer. The transfer's chunks run across event and batch boundaries.
        QByteArray pending;
        for (qsizetype event = 0; event < reply.prefixes.size(); ++event) {
            pending += eventLine(QByteArrayView(reply.bytes).first(reply.prefixes.at(event)));
            if (event + 1 == reply.prefixes.size())
                break;
            if (pending.size() < batchBytes)
                continue;
            const qsizetype whole = pending.size() - pending.size() % chunk;
            bytes += whole;
            pipeline.feed(QByteArrayView(pending).first(whole), chunk, false);
            pending.remove(0, whole);
        }
        bytes += pending.size();
        pipeline.feed(pending, chunk, true);
        state.SetIterationTime(std::chrono::duration<double>(pipeline.spent).count());
        spent += pipeline.spent;
        events += pipeline.events;
    }
    report(state, spent, events, bytes);
}
BENCHMARK(streamPipeline)
    ->ArgsProduct({{4 * 1024, 32 * 1024, 128 * 1024}, {4, 16}, {1400, 1}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void longLineByteByByte(benchmark::State &state) {
    const QByteArray line = eventLine(escaped(plainReplyText(4 * 1024 * 1024)));
    ThreadClock::duration spent{};
    qint64 events = 0;
    for (auto _ : state) {
        Pipeline pipeline;
        pipeline.feed(line, 1, true);
        state.SetIterationTime(std::chrono::duration<double>(pipeline.spent).count());
        spent += pipeline.spent;
        events += pipeline.events;
    }
    report(state, spent, events, line.size() * state.iterations());
}
BENCHMARK(longLineByteByByte)->UseManualTime()->Unit(benchmark::kMillisecond);

void lineEndings(benchmark::State &state) {
    static const QByteArray ends[] = {"\n", "\r\n", "\r"};
    const QByteArray line =
        (state.range(2) ? QByteArray() : QByteArray(R"(data: {"a":1})")) + ends[state.range(1)];
    QByteArray body;
    body.reserve(state.range(0));
    while (body.size() + line.size() <= state.range(0))
        body += line;
    constexpr qsizetype chunk = 1024 * 1024;
    ThreadClock::duration spent{};
    qint64 lines = 0;
    for (auto _ : state) {
        EventSource::EventParser parser{benchLog()};
        const auto start = ThreadClock::now();
        for (qsizetype at = 0; at < body.size(); at += chunk) {
            parser.append(QByteArrayView(body).sliced(at, std::min(chunk, body.size() - at)).toByteArray());
            while (const auto data = parser.nextData())
                benchmark::DoNotOptimize(data->data.data());
        }
        parser.finish();
        while (parser.nextData()) {
        }
        const auto took = ThreadClock::now() - start;
        state.SetIterationTime(std::chrono::duration<double>(took).count());
        spent += took;
        lines += body.size() / line.size();
    }
    const double seconds = std::chrono::duration<double>(spent).count();
    state.counters["ns/line"] = seconds * 1e9 / double(lines);
    state.counters["MB/s"] = double(body.size()) * double(state.iterations()) / seconds / 1e6;
}
BENCHMARK(lineEndings)
    ->ArgsProduct({{1024 * 1024, 64 * 1024 * 1024}, {0, 1, 2}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

VANTREL_BENCH_GROUP(stream_pipeline)(int argc, char **argv) {
    // Events of 100 KB and more are built and freed one after another; with glibc's default
    // thresholds those pages would go back to the system and fault in again for every event, which
    // measures the allocator instead of the pipeline.
    return Bench::runBenchmarks(argc, argv);
}
