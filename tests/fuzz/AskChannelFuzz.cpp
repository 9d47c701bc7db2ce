// The ask channel's messages as any process of the user may send them to the running app, and as the
// app sends them back. The body arrives in chunks at points the input chooses, is cut into lines and
// joined into messages under small limits; every message is then read as a request, a reply and an
// answer. Invariants: the messages are the same however the bytes arrive, never pass their limit, and
// read back as they were once framed again; a message over its limit is refused, never cut to fit;
// what does not fit the protocol is refused with AskProtocolError alone, and what fits reads back the
// same once encoded again.
#include "FuzzSupport.h"

#include "Platform/Launch/LaunchMessages.h"
#include "Platform/Launch/SocketLines.h"
#include "VantrelApp/Intents/AskProtocol.h"

namespace {

using Platform::LaunchMessageError;
using Platform::LaunchMessageReader;
using Platform::LaunchMessages;

// Small, so that the fuzzer reaches them.
constexpr qsizetype maxFrameLine = 96;
constexpr qsizetype maxMessage = 1024;

struct ReadMessages {
    QList<QByteArray> messages;
    bool refused = false; // a line or a message over its limit
    bool operator==(const ReadMessages &) const = default;
};

// What a channel that receives chunks in turn hands its run, unread bytes kept between them.
ReadMessages readMessages(const QList<QByteArrayView> &chunks) {
    ReadMessages received;
    LaunchMessageReader reader(maxMessage);
    QByteArray unread;
    for (const QByteArrayView chunk : chunks) {
        unread += chunk;
        const Platform::SocketLines taken = Platform::takeSocketLines(unread, maxFrameLine);
        for (const QByteArray &line : taken.lines) {
            try {
                if (std::optional<QByteArray> message = reader.add(line)) {
                    FUZZ_CHECK(message->size() <= maxMessage && !message->contains('\n'));
                    received.messages.append(*message);
                }
            } catch (const LaunchMessageError &) {
                received.refused = true;
                return received;
            }
            FUZZ_CHECK(reader.pending() <= maxMessage);
        }
        unread.remove(0, taken.consumed);
        if (taken.tooLong) {
            received.refused = true;
            return received;
        }
    }
    return received;
}

// message framed and read back under limit: itself when it fits, a refusal when it does not.
void checkFraming(const QByteArray &message, qsizetype limit) {
    const QByteArray framed = LaunchMessages::frame(message, maxFrameLine);
    const Platform::SocketLines lines = Platform::takeSocketLines(framed, maxFrameLine);
    FUZZ_CHECK(!lines.tooLong && lines.consumed == framed.size());
    LaunchMessageReader reader(limit);
    QList<QByteArray> messages;
    try {
        for (const QByteArray &line : lines.lines) {
            if (std::optional<QByteArray> read = reader.add(line))
                messages.append(*read);
        }
    } catch (const LaunchMessageError &) {
        FUZZ_CHECK(message.size() > limit);
        return;
    }
    FUZZ_CHECK(message.size() <= limit && messages == QList<QByteArray>{message});
}

void checkRequest(const QByteArray &message) {
    VantrelApp::LaunchRequest request;
    try {
        request = VantrelApp::decodeRequest(message);
    } catch (const VantrelApp::AskProtocolError &) {
        return;
    }
    FUZZ_CHECK(VantrelApp::decodeRequest(VantrelApp::encodeRequest(request)) == request);
}

void checkReply(const QByteArray &message) {
    VantrelApp::AskReply reply;
    try {
        reply = VantrelApp::decodeReply(message);
    } catch (const VantrelApp::AskProtocolError &) {
        return;
    }
    FUZZ_CHECK(VantrelApp::decodeReply(VantrelApp::encodeReply(reply)) == reply);
}

void checkAnswer(const QByteArray &message) {
    QString answer;
    try {
        answer = VantrelApp::decodeAnswer(message);
    } catch (const VantrelApp::AskProtocolError &) {
        return;
    }
    FUZZ_CHECK(VantrelApp::decodeAnswer(VantrelApp::encodeAnswer(answer)) == answer);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const auto [seed, body] = Fuzz::seedAndBody(data, size);
    const ReadMessages whole = readMessages({body});
    FUZZ_CHECK(readMessages(Fuzz::pieces(body, seed)) == whole);
    for (const QByteArray &message : whole.messages) {
        checkFraming(message, maxMessage);
        checkRequest(message);
        checkReply(message);
        checkAnswer(message);
    }
    // Any bytes without line breaks frame and read back, backslashes at the cuts included.
    const QByteArray flat = body.toByteArray().replace('\n', QByteArray());
    checkFraming(flat, flat.size());
    checkFraming(flat, flat.size() / 2);
    return 0;
}
