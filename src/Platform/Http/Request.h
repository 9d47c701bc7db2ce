#pragma once
// One HTTP exchange as the platform's request helper takes it (Transfer, send in Transfer.h), with
// the rules every caller shares: which redirects may be followed, how long it may take, and how many
// bytes it may bring. The defaults are the safe ones; a caller widens them on purpose.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QUrl>

#include <chrono>
#include <optional>

namespace Platform::Http {

// Headers in the order they are set; names as written.
using HeaderList = QList<QPair<QByteArray, QByteArray>>;

enum class Redirects {
    // Any 3xx answer fails the request: the form or record would otherwise go wherever the answer
    // points, and a service that moved is a configuration to fix, not a place to follow.
    none,
    // Followed within the request's origin (a 307 or 308 sends the body again, to the same origin
    // only); a redirect to another origin fails the request, so neither the token nor the body
    // leaves it.
    sameOrigin,
};

// The largest response body each caller reads; a longer one stops the transfer.
namespace BodyCap {
// The token answer: three tokens of a few KiB each and a few fields.
inline constexpr qint64 identity = 1024 * 1024;
// The telemetry and crash intakes answer with an empty or a short body that nobody reads.
inline constexpr qint64 telemetry = 64 * 1024;
inline constexpr qint64 crashReport = 64 * 1024;
} // namespace BodyCap

struct Request {
    QUrl url;
    QByteArray method = QByteArrayLiteral("GET");
    HeaderList headers;
    QByteArray body;
    Redirects redirects = Redirects::none;
    // Longest wait for the next progress (the head, body bytes, upload progress) while the reader
    // waits; every byte restarts it, so on its own it never ends a server that trickles.
    std::chrono::milliseconds idleTimeout{30'000};
    // Longest time for the whole exchange, from sending to the last body byte. Only a streamed reply,
    // whose length has no bound, goes without.
    std::optional<std::chrono::milliseconds> deadline = std::chrono::milliseconds(60'000);
    // Body bytes received beyond this stop the transfer (TransportError bodyTooLarge); an announced
    // Content-Length beyond it stops it before the body. Only a streamed reply goes without.
    std::optional<qint64> maxBodyBytes = 1024 * 1024;
    // Qt stops reading from the connection while this much waits unread (over HTTP/1.1 and HTTP/2
    // alike), so a reader that pauses pauses the server instead of filling memory; it is also the
    // most a transfer ever holds for its reader. 0 reads without bound.
    qint64 readBufferBytes = 1024 * 1024;
};

struct Response {
    // Absent when the answer is not an HTTP response (a URL of another scheme).
    std::optional<int> statusCode;
    HeaderList headers;
    QByteArray body;
};

} // namespace Platform::Http
