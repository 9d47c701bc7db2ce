// The event-stream reader over a body cut into chunks at points the input chooses. Invariants: the
// data lines (event name and bytes), the values that decode, the end by "[DONE]" and a line over
// the limit come out exactly as from the body in one chunk. A small line limit makes the fuzzer
// reach it; time linear in the body is held by the fuzzer's per-input time-out.
#include "FuzzLogging.h"
#include "FuzzSupport.h"

#include "API/ConversationStreamBodies.h"
#include "EventSource/EventParser.h"
#include "Platform/Json/JsonCoding.h"

#include <QCoreApplication>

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

void drain(EventSource::EventParser &parser, Outcome &outcome) {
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
    }
}

Outcome read(const QList<QByteArrayView> &chunks) {
    EventSource::EventParser parser(Logging::Log(QStringLiteral("fuzz")), maxLineBytes);
    Outcome outcome;
    try {
        for (const QByteArrayView chunk : chunks) {
            parser.append(chunk.toByteArray());
            drain(parser, outcome);
        }
        parser.finish();
        drain(parser, outcome);
    } catch (const EventSource::LineTooLongError &) {
        outcome.tooLong = true;
    }
    outcome.closedByDone = parser.isClosedByDone();
    return outcome;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
    // Logging is set up on the main thread, which the application names.
    new QCoreApplication(*argc, *argv);
    Fuzz::setUpQuietLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const auto [seed, body] = Fuzz::seedAndBody(data, size);
    const Outcome whole = read({body});
    const Outcome chunked = read(Fuzz::pieces(body, seed));
    FUZZ_CHECK(chunked == whole);
    return 0;
}
