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
// The body is read on the main thread; splitting, parsing and decoding run on a worker thread of the
// stream's own, in order, so a long reply (whose every event carries the whole message so far) costs
// the main thread only the bytes' hand-over and the values. The decoder is therefore called on that
// worker and must be safe there; the log lines of skipped lines and keep-alives come from it too.
//
// The reader keeps no state between calls and may be dropped once a call has returned. Main thread.
#include "EventSource/EventParser.h"
#include "EventSource/EventSourceError.h"

#include "Platform/Async/AsyncStream.h"
#include "Platform/Async/Worker.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <concepts>
#include <exception>
#include <functional>
#include <memory>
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
    // type. Called on the stream's worker thread, one line at a time.
    std::function<T(QByteArrayView data)> decode;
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
             decoder = std::move(decoder), stop = std::move(stop), ending = std::move(ending),
             heldLimit = std::min(searchedChunkBytes, limits.maxLineBytes)](
                typename Platform::AsyncStream<Out>::Sink sink) mutable {
                return pump<Out>(std::move(sink), std::move(body), std::move(parser), std::move(decoder),
                                 std::move(stop), std::move(ending), heldLimit);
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

    // The reading state of one stream: owned by whichever thread works on it, the worker while it
    // decodes a chunk, the producer in between.
    template <typename T>
    struct Decoding {
        EventParser parser;
        ValueDecoder<T> decoder;
    };

    // What the worker makes of one chunk: the values of the lines it completed, in order, and the
    // reading state back for the next chunk; then the error that ended the reading, if one did.
    template <typename Out, typename T>
    struct Batch {
        Decoding<T> decoding;
        std::vector<Out> values;
        std::exception_ptr error;
    };

    // On the worker: splits, parses and decodes the pieces, in order; then, when the body has ended,
    // its end.
    template <typename Out, typename T>
    static Batch<Out, T> decodeChunk(Decoding<T> decoding, std::vector<QByteArray> pieces, bool end) {
        Batch<Out, T> batch{std::move(decoding), {}, {}};
        EventParser &parser = batch.decoding.parser;
        for (QByteArray &piece : pieces)
            parser.append(std::move(piece));
        if (end)
            parser.finish();
        try {
            while (std::optional<DataLine> line = parser.nextData()) {
                try {
                    T value = batch.decoding.decoder.decode(line->data);
                    if constexpr (std::is_same_v<Out, Message<T>>)
                        batch.values.push_back(Out{std::move(line->event), std::move(value)});
                    else
                        batch.values.push_back(std::move(value));
                } catch (...) {
                    logUndecodable(parser.log(), batch.decoding.decoder.typeName);
                }
            }
        } catch (...) {
            batch.error = std::current_exception();
        }
        return batch;
    }

    // Chunks up to this size are searched for a line end on the main thread: one without any is a
    // piece of a line that cannot yield a value, so it waits for the chunk that ends the line and goes
    // to the worker with it, instead of costing a round trip of its own (two thread wake-ups). Larger
    // chunks go at once: their decoding outweighs the trip, and searching them here would cost the
    // main thread what the worker is there to take from it. Also the most held back at a time (or the
    // line limit, if smaller), so a line without end reaches the splitter's limit as soon as it would.
    static constexpr qsizetype searchedChunkBytes = 64 * 1024;

    static bool endsLine(const QByteArray &chunk) { return chunk.contains('\n') || chunk.contains('\r'); }

    // Reads the body on the main thread, where its bytes arrive, and hands the chunks (shared, not
    // copied) to a worker of its own that decodes in order; the values come back to be sent here, all
    // of a batch before the consumer resumes. The next chunk is read only once the ones before have
    // been decoded and their values sent, so the sink's bound on undelivered values bounds the
    // reading too; pieces of a line held back (see searchedChunkBytes) are bounded on their own.
    template <typename Out, typename T, typename Body>
    static QCoro::Task<void> pump(typename Platform::AsyncStream<Out>::Sink sink, std::unique_ptr<Body> body,
                                  EventParser parser, ValueDecoder<T> decoder, std::stop_token stop,
                                  Ending ending, qsizetype heldLimit) {
        // A read ends early when the caller cancels or the consumer is gone; both stop the transfer.
        std::stop_source readStop;
        const auto stopRead = [&readStop] { readStop.request_stop(); };
        const std::stop_callback onCancel(stop, stopRead);
        const std::stop_callback onConsumerGone(sink.stopToken(), stopRead);
        Platform::SerialExecutor worker;
        Decoding<T> decoding{std::move(parser), std::move(decoder)};
        std::vector<QByteArray> pieces;
        qsizetype heldBytes = 0;
        while (true) {
            std::optional<QByteArray> chunk;
            try {
                chunk = co_await body->read(readStop.get_token());
            } catch (const Platform::CancelledError &) {
                co_return; // a cancel is no failure: the stream ends after what it has delivered
            }
            const bool end = !chunk;
            if (chunk) {
                const bool hold = heldBytes + chunk->size() <= heldLimit && !endsLine(*chunk);
                heldBytes += chunk->size();
                pieces.push_back(std::move(*chunk));
                if (hold)
                    continue;
            }
            // Named before the co_await: g++ 12 mishandles temporaries inside one.
            auto work = [decoding = std::move(decoding), pieces = std::exchange(pieces, {}), end]() mutable {
                return decodeChunk<Out, T>(std::move(decoding), std::move(pieces), end);
            };
            heldBytes = 0;
            Batch<Out, T> batch = co_await worker.run(std::move(work));
            decoding = std::move(batch.decoding);
            if (!co_await sink.sendAll(std::move(batch.values)))
                co_return;
            if (batch.error)
                std::rethrow_exception(batch.error);
            if (end)
                break;
        }
        if (ending.withoutDone && !decoding.parser.isClosedByDone()) {
            logMissingDone(decoding.parser.log());
            std::rethrow_exception(ending.withoutDone);
        }
    }

    Limits limits_;
    Logging::Log log_;
};

} // namespace EventSource
