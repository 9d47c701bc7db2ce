// Links handed to the app and the lines of its one-instance socket. The body arrives on the socket
// in chunks at points the input chooses; every line, and the body itself, is then offered as a link.
// Invariants: the lines taken are the same however the bytes arrive, never hold a line break or pass
// the limit, and are exactly the bytes consumed; a link is accepted only as a valid URL with a scheme,
// and one that routes anywhere is of the app's own scheme and routes the same once written out again.
#include "FuzzSupport.h"

#include "DeepLinks/DeepLinks.h"
#include "Platform/Launch/OpenUrl.h"
#include "Platform/Launch/SocketLines.h"

namespace {

// Small, so that the fuzzer reaches it.
constexpr qsizetype maxLine = 96;

struct Received {
    QList<QByteArray> lines;
    bool tooLong = false;
    bool operator==(const Received &) const = default;
};

// What a socket that receives chunks in turn gives its reader, unread bytes kept between them.
Received receive(const QList<QByteArrayView> &chunks) {
    Received received;
    QByteArray unread;
    for (const QByteArrayView chunk : chunks) {
        unread += chunk;
        const Platform::SocketLines taken = Platform::takeSocketLines(unread, maxLine);
        QByteArray joined;
        for (const QByteArray &line : taken.lines) {
            FUZZ_CHECK(line.size() <= maxLine && !line.contains('\n'));
            joined += line + '\n';
        }
        FUZZ_CHECK(joined == unread.first(taken.consumed));
        received.lines += taken.lines;
        unread.remove(0, taken.consumed);
        if (taken.tooLong) {
            received.tooLong = true;
            break;
        }
    }
    return received;
}

void checkLink(const QByteArray &text) {
    QUrl url;
    try {
        url = Platform::parseOpenUrl(text);
    } catch (const Platform::OpenUrlError &) {
        return;
    }
    FUZZ_CHECK(url.isValid() && !url.scheme().isEmpty());
    const DeepLinks::Route route = DeepLinks::route(url);
    if (route == DeepLinks::Route::unmatched)
        return;
    FUZZ_CHECK(url.scheme() == DeepLinks::NewConversation().scheme());
    FUZZ_CHECK(route != DeepLinks::Route::newConversation || url == DeepLinks::NewConversation());
    FUZZ_CHECK(DeepLinks::route(Platform::parseOpenUrl(url.toEncoded())) == route);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const auto [seed, body] = Fuzz::seedAndBody(data, size);
    const Received whole = receive({body});
    FUZZ_CHECK(receive(Fuzz::pieces(body, seed)) == whole);
    for (const QByteArray &line : whole.lines)
        checkLink(line);
    checkLink(body.toByteArray());
    return 0;
}
