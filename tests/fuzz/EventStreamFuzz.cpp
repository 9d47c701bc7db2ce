// The event-stream reader over a body cut into chunks at points the input chooses. Invariants: the
// data lines (event name and bytes), the values that decode, the end by "[DONE]" and a line over
// the limit come out exactly as from the body in one chunk. A small line limit makes the fuzzer
// reach it; time linear in the body is held by the fuzzer's per-input time-out. And a stream's
// decoder, which parses only what an event adds to a long text, reads each event as a fresh decode
// does, the events being a long reply whose text grows by the bytes of each data line in turn (so the
// fuzzer cuts the growth anywhere: in escapes, characters, or out of the string).
#include "FuzzLogging.h"
#include "FuzzSupport.h"

#include "API/ConversationStreamBodies.h"
#include "EventSource/EventParser.h"
#include "Platform/Json/GrowingDocument.h"
#include "Platform/Json/JsonCoding.h"

#include <variant>

namespace {

constexpr qsizetype maxLineBytes = 512;

struct Outcome {
    QList<std::optional<QString>> events;
    QList<QByteArray> data;
    int decoded = 0;
    bool closedByDone = false;
    bool tooLong = false;
    bool operator==(const Outcome &) const = default;
};

// A value, or the error's kind and coding path.
using Decoded = std::variant<API::ConversationStreamResponse, QString>;

Decoded decode(QByteArrayView line, API::GrowingDocument *growing) {
    try {
        return API::apiDecoder.decode<API::ConversationStreamResponse>(line, growing);
    } catch (const API::DecodingError &error) {
        return QStringLiteral("%1 at %2").arg(int(error.kind())).arg(error.codingPath());
    }
}

// The events of long replies whose texts grow by the data lines' bytes.
struct GrowingReply {
    API::GrowingDocument growing;
    static constexpr qsizetype start = API::GrowingString::minBytes;
    QByteArray text = QByteArray(start, 'x');

    void grow(QByteArrayView data) {
        // Another reply once this one is long, so that each event costs time bounded by the line limit.
        if (text.size() > 2 * start)
            text.truncate(start);
        text += data;
        const QByteArray line =
            R"({"conversation_id": "c", "message": {"id": "m", "author": {"role": "assistant"}, )"
            R"("content": {"content_type": "text", "parts": [")" +
            text + R"("]}, "status": "in_progress"}})";
        FUZZ_CHECK(decode(line, &growing) == decode(line, nullptr));
    }
};

void drain(EventSource::EventParser &parser, Outcome &outcome, GrowingReply &reply) {
    while (const std::optional<EventSource::DataLine> line = parser.nextData()) {
        FUZZ_CHECK(line->data.size() <= maxLineBytes);
        FUZZ_CHECK(!line->data.contains('\n') && !line->data.contains('\r'));
        outcome.events.append(line->event);
        outcome.data.append(line->data.toByteArray());
        try {
            // Where the line lies, as a stream's decoder reads it: the splitter's room after it is read too.
            (void)API::apiDecoder.decode<API::ConversationStreamResponse>(
                line->data, nullptr, EventSource::LineSplitter::lineRoom);
            ++outcome.decoded;
        } catch (const API::DecodingError &) {
        }
        reply.grow(line->data);
    }
}

Outcome read(const QList<QByteArrayView> &chunks) {
    EventSource::EventParser parser(Logging::Log(QStringLiteral("fuzz")), maxLineBytes);
    Outcome outcome;
    GrowingReply reply;
    try {
        for (const QByteArrayView chunk : chunks) {
            parser.append(chunk.toByteArray());
            drain(parser, outcome, reply);
        }
        parser.finish();
        drain(parser, outcome, reply);
    } catch (const EventSource::LineTooLongError &) {
        outcome.tooLong = true;
    }
    outcome.closedByDone = parser.isClosedByDone();
    return outcome;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
    return Fuzz::startQuietCoreApplication(argc, argv);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const auto [seed, body] = Fuzz::seedAndBody(data, size);
    const Outcome whole = read({body});
    const Outcome chunked = read(Fuzz::pieces(body, seed));
    FUZZ_CHECK(chunked == whole);
    return 0;
}
