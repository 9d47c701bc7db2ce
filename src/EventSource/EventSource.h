#pragma once
// The event-stream reader: turns the response of one streamed request into a stream of decoded
// values, one per data line, each handed on as soon as its line has arrived.
//
//     // the transport has sent the request and the response head has arrived
//     StreamedResponse response = co_await opener.open(request, stop);
//     AsyncStream<Reply> replies = co_await EventSource().objects(
//         response.statusCode, std::move(response.body), replyDecoder, stop);
//     while (std::optional<Reply> reply = co_await replies.next())
//         ...
//
// Opening checks the status before any body byte is read: a status outside 200 to 299 (or a response
// that is not HTTP) throws EventSourceError with the beginning of the body, a failure while reading
// that body or a cancel throws that instead; no stream exists then. Afterwards the stream yields
// values in the order of the data lines and ends:
//   - normally at the end of the body ("[DONE]" does not end it), unless the call names an error for
//     a body that ends without "[DONE]" (see Ending);
//   - normally, after the values already delivered, once `stop` is requested (the caller's cancel;
//     so the consumer calls next() without that token, or a cancel would surface as CancelledError);
//   - with the transport's error when the transfer fails on its own, or with LineTooLongError.
// A data line that does not decode is skipped with an info line naming the type. Dropping the stream
// (or the consumer stopping) stops the transfer: the body is destroyed on the producer's next resume.
// The producer reads the body only while fewer than 16 values wait for the consumer, so a slow
// consumer stalls the transfer (the transport bounds its own read buffer) instead of growing one.
//
// The body is read, split and parsed on the main thread, where its bytes arrive, and most lines are
// decoded there too: a trip to another thread and back costs more than decoding an event of tens of
// kilobytes. A data line of workerLineBytes or more, or of workerWholeLineBytes or more that the
// decoder would parse whole (see ValueDecoder::parsesWhole), is decoded on a worker thread of the
// stream's own instead, while the stream waits for it, so a long reply (whose every event carries
// the whole message so far) costs the main thread only the bytes' hand-over, the split and the
// values. Either way values keep the order of their lines, the bound on undelivered values holds and
// a cancel ends the stream alike. The decoder is therefore called on either thread, one line at a
// time, and must be safe on both; the log lines of skipped lines come from whichever decoded them.
//
// The reader keeps no state between calls and may be dropped once a call has returned. Main thread.
#include "EventSource/EventParser.h"
#include "EventSource/EventSourceError.h"

#include "Platform/Async/AsyncStream.h"
#include "Platform/Async/Worker.h"

#include <QByteArray>
#include <QString>

#include <concepts>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace EventSource {

// The body of a response whose head has arrived: read() gives the next bytes (never empty), nothing
// at the end, throws the transport's error when the transfer fails, or CancelledError once stop is
// requested. Destroying it stops the transfer. The backend client's response body stream is one.
template <typename Body>
concept ResponseBody = requires(Body &body, std::stop_token stop) {
    { body.read(stop) } -> std::same_as<QCoro::Task<std::optional<QByteArray>>>;
};

// How the values of one type are read from data lines.
template <typename T>
struct ValueDecoder {
    // Named in the log line of a data line that does not decode.
    QString typeName;
    // One value from the bytes of a data line, which are valid during the call only and, unless empty,
    // followed by LineSplitter::lineRoom readable bytes of any value: a parser that reads past the end
    // of its text may read the line where it lies. Throws anything when they are not a value of the
    // type. Called on the main thread or the stream's worker, one line at a time.
    std::function<T(QByteArrayView data)> decode;
    // Whether decode(data), called next, would parse all of data rather than a part of it (a decoder
    // that reads only what a line adds to the one before it), so that the reader knows what decoding
    // a long line costs. Asked on the main thread, only of lines of workerWholeLineBytes or more, just
    // before that line is decoded; it must be cheap next to parsing the line. None: always.
    std::function<bool(QByteArrayView data)> parsesWhole = {};
};

// A decoded value with the name of the "event" line before it, if any.
template <typename T>
struct Message {
    std::optional<QString> event;
    T data;
};

// What the end of the body means. By default it is the stream's normal end. A writer that closes
// every whole stream with the line "data: [DONE]" lets the reader tell a whole body from a cut one
// that the transport reports as a normal end (Qt does so for some chunked bodies cut before their
// last chunk): give withoutDone, and a body that ends without "[DONE]" after its last data line ends
// the stream with that error, after the values delivered and with a warning in the log.
struct Ending {
    std::exception_ptr withoutDone;
};

// Bounds on what one response may make the reader hold.
struct Limits {
    qsizetype maxLineBytes = LineSplitter::defaultMaxLineBytes;
    qsizetype maxErrorBodyBytes = 1024 * 1024; // the rest of a refused response's body is not read
};

class EventSource {
public:
    // Logs to the category "eventsource".
    explicit EventSource(Limits limits = {});
    EventSource(Limits limits, Logging::Log log);

    // statusCode: absent when the response is not an HTTP response.
    template <typename T, ResponseBody Body>
    QCoro::Task<Platform::AsyncStream<T>> objects(std::optional<int> statusCode, std::unique_ptr<Body> body,
                                                  ValueDecoder<T> decoder, std::stop_token stop = {},
                                                  Ending ending = {}) const {
        return open<T>(limits_, log_, statusCode, std::move(body), std::move(decoder), std::move(stop),
                       std::move(ending));
    }

    // The same with the event name of each value.
    template <typename T, ResponseBody Body>
    QCoro::Task<Platform::AsyncStream<Message<T>>>
    messages(std::optional<int> statusCode, std::unique_ptr<Body> body, ValueDecoder<T> decoder,
             std::stop_token stop = {}, Ending ending = {}) const {
        return open<Message<T>>(limits_, log_, statusCode, std::move(body), std::move(decoder),
                                std::move(stop), std::move(ending));
    }

private:
    struct ErrorBody {
        QByteArray bytes;
        bool truncated = false;
    };

    static void logUndecodable(const Logging::Log &log, const QString &typeName);
    static void logMissingDone(const Logging::Log &log);

    template <typename Out, typename T, typename Body>
    static QCoro::Task<Platform::AsyncStream<Out>>
    open(Limits limits, Logging::Log log, std::optional<int> statusCode, std::unique_ptr<Body> body,
         ValueDecoder<T> decoder, std::stop_token stop, Ending ending) {
        Platform::assertMainThread("EventSource::open");
        if (stop.stop_requested())
            throw Platform::CancelledError();
        if (!statusCode || *statusCode < 200 || *statusCode > 299) {
            const ErrorBody error = co_await readErrorBody(*body, limits.maxErrorBodyBytes, stop);
            if (!statusCode)
                throw EventSourceError::notHTTPResponse(error.bytes, error.truncated);
            throw EventSourceError::httpError(*statusCode, error.bytes, error.truncated);
        }
        co_return Platform::AsyncStream<Out>::start(
            [body = std::move(body), parser = EventParser(log, limits.maxLineBytes),
             decoder = std::move(decoder), stop = std::move(stop),
             ending = std::move(ending)](typename Platform::AsyncStream<Out>::Sink sink) mutable {
                return pump<Out>(std::move(sink), std::move(body), std::move(parser), std::move(decoder),
                                 std::move(stop), std::move(ending));
            });
    }

    // The body of a refused response, up to limit bytes; the rest is never read.
    template <typename Body>
    static QCoro::Task<ErrorBody> readErrorBody(Body &body, qsizetype limit, std::stop_token stop) {
        ErrorBody error;
        while (std::optional<QByteArray> chunk = co_await body.read(stop)) {
            if (error.bytes.size() + chunk->size() > limit) {
                error.bytes += QByteArrayView(*chunk).first(limit - error.bytes.size());
                error.truncated = true;
                break;
            }
            error.bytes += *chunk;
        }
        co_return error;
    }

public:
    // The sizes of data lines from which decoding goes to the stream's worker (see above): a line of
    // workerLineBytes or more always, one of workerWholeLineBytes or more when it is parsed whole. From
    // there, decoding it costs the main thread more than the trip to the worker and back.
    static constexpr qsizetype workerLineBytes = 512 * 1024;
    static constexpr qsizetype workerWholeLineBytes = 128 * 1024;

private:
    template <typename T>
    static bool decodesOnWorker(const ValueDecoder<T> &decoder, QByteArrayView data) {
        if (data.size() >= workerLineBytes)
            return true;
        return data.size() >= workerWholeLineBytes && (!decoder.parsesWhole || decoder.parsesWhole(data));
    }

    // The value of one data line, or nothing when it does not decode (logged).
    template <typename T>
    static std::optional<T> decodeLine(const ValueDecoder<T> &decoder, QByteArrayView data,
                                       const Logging::Log &log) {
        try {
            return decoder.decode(data);
        } catch (...) {
            logUndecodable(log, decoder.typeName);
            return std::nullopt;
        }
    }

    // What the worker hands back: the decoder, which went there with the line, and the line's value.
    template <typename T>
    struct DecodedLine {
        ValueDecoder<T> decoder;
        std::optional<T> value;
    };

    // Reads the body and splits and parses its lines on the main thread, decoding each data line here
    // or on the stream's worker (decodesOnWorker), one line after the other; the values of a chunk's
    // lines are sent once the chunk is done, all of them before the consumer resumes. The next chunk
    // is read only once they have been sent, so the sink's bound on undelivered values bounds the
    // reading too.
    template <typename Out, typename T, typename Body>
    static QCoro::Task<void> pump(typename Platform::AsyncStream<Out>::Sink sink, std::unique_ptr<Body> body,
                                  EventParser parser, ValueDecoder<T> decoder, std::stop_token stop,
                                  Ending ending) {
        // A read ends early when the caller cancels or the consumer is gone; both stop the transfer.
        std::stop_source readStop;
        const auto stopRead = [&readStop] { readStop.request_stop(); };
        const std::stop_callback onCancel(stop, stopRead);
        const std::stop_callback onConsumerGone(sink.stopToken(), stopRead);
        Platform::SerialExecutor worker;
        while (true) {
            std::optional<QByteArray> chunk;
            try {
                chunk = co_await body->read(readStop.get_token());
            } catch (const Platform::CancelledError &) {
                co_return; // a cancel is no failure: the stream ends after what it has delivered
            }
            const bool end = !chunk;
            if (chunk)
                parser.append(std::move(*chunk));
            else
                parser.finish();
            std::vector<Out> values;
            std::exception_ptr error;
            try {
                while (std::optional<DataLine> line = parser.nextData()) {
                    std::optional<T> value;
                    if (decodesOnWorker(decoder, line->data)) {
                        // The line's bytes stay where the parser holds them: it is left alone until
                        // the worker is done. Named before the co_await: g++ 12 mishandles
                        // temporaries inside one.
                        auto work = [decoder = std::move(decoder), data = line->data,
                                     log = parser.log()]() mutable {
                            std::optional<T> decoded = decodeLine(decoder, data, log);
                            return DecodedLine<T>{std::move(decoder), std::move(decoded)};
                        };
                        DecodedLine<T> decoded = co_await worker.run(std::move(work));
                        decoder = std::move(decoded.decoder);
                        value = std::move(decoded.value);
                    } else {
                        value = decodeLine(decoder, line->data, parser.log());
                    }
                    if (!value)
                        continue;
                    if constexpr (std::is_same_v<Out, Message<T>>)
                        values.push_back(Out{std::move(line->event), std::move(*value)});
                    else
                        values.push_back(std::move(*value));
                }
            } catch (...) {
                error = std::current_exception();
            }
            if (!co_await sink.sendAll(std::move(values)))
                co_return;
            if (error)
                std::rethrow_exception(error);
            if (end)
                break;
        }
        if (ending.withoutDone && !parser.isClosedByDone()) {
            logMissingDone(parser.log());
            std::rethrow_exception(ending.withoutDone);
        }
    }

    Limits limits_;
    Logging::Log log_;
};

} // namespace EventSource
