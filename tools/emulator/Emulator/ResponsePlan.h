#pragma once
// A response described before it is sent: status, headers and the body as timed pieces, plus how it
// ends. Handlers build plans; faults rewrite them; the connection plays them onto the socket. Keeping
// the answer as data is what lets every fault (delays, drops, holds, splits) apply to every route.
#include "Emulator/HttpRequest.h"
#include "Emulator/Knobs.h"

#include <QJsonValue>
#include <QUrl>

#include <functional>

namespace Emulator {

struct BodyPiece {
    QByteArray bytes;
    int delayMs = 0; // pause before this piece is written
    int event = 0;   // ordinal of the reply event this piece belongs to; 0 for anything else
};

// Pieces of a body made one at a time, as the connection can send them: the next one, or nothing at
// the end. A copy goes on from where the original stood, on its own.
using BodySource = std::function<std::optional<BodyPiece>()>;

struct ResponsePlan {
    int status = 200;
    HeaderList headers;
    QList<BodyPiece> pieces;
    // The pieces after those, made as they are sent: a long event stream is never whole in memory,
    // as every event carries the whole reply so far. Empty: none.
    BodySource morePieces;
    bool chunked = false; // Transfer-Encoding: chunked, each piece its own chunk
    int delayMs = 0;
    bool dropBeforeResponse = false;
    std::optional<qint64> dropAfterBytes;
    bool dropAtEnd = false; // close instead of ending the body properly
    bool holdOpen = false;

    static ResponsePlan bytes(int status, const QByteArray &body, const QByteArray &contentType);
    static ResponsePlan json(int status, const QJsonValue &body);
    // The error shape of the backend: {"detail": text}.
    static ResponsePlan detail(int status, const QString &text);
    static ResponsePlan empty(int status);
    static ResponsePlan redirect(const QUrl &location, int status = 302);
    // 403 with the edge network's body for requests from an unsupported region.
    static ResponsePlan geoBlocked();
    // The forced answer of a fault, or nothing when the fault forces none.
    static std::optional<ResponsePlan> forced(const Fault &fault);

    void setHeader(const QByteArray &name, const QByteArray &value);
    QByteArray header(QByteArrayView name) const;
    // Every piece of the body in order, the made ones from the start.
    BodySource bodySource() const;
    // The whole body at once, made through bodySource(): for a length, and for tests.
    QByteArray body() const;
    // Applies the transport faults (delay, drops, hold) to this answer.
    void applyTransportFaults(const Fault &fault);
};

QByteArray reasonPhrase(int status);

} // namespace Emulator
