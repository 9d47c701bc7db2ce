/*
 * Builds canned answers as plans, rewrites them under faults and reads their bodies back piece by
 * piece. The factories all end in bytes(), so status, Content-Type and the single body piece are
 * set in one place. Body faults work by wrapping: applyTransportFaults() takes the current
 * bodySource(), puts a filter around it as morePieces and clears pieces, so a later wrapper sees
 * the result of the earlier one. A source carries its own position, so reading one does not use up
 * the plan.
 */
#include "Emulator/ResponsePlan.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace Emulator {
namespace {

// The pieces of a body up to the last one of reply event `last`: what comes after it, the pieces of
// no event included (a broken line, an error event, "[DONE]"), is never sent. Those are held until an
// event of the kept ones follows them.
BodySource upToEvent(BodySource all, int last) {
    // ready counts the held pieces cleared for sending. With last = 1 and pieces of events 0, 1,
    // 0, 2, the second piece sets ready to 2 and both go out; the third is then held, the fourth
    // ends the body, and the third is dropped.
    return [all = std::move(all), last, held = QList<BodyPiece>(), ready = qsizetype(0),
            ended = false]() mutable -> std::optional<BodyPiece> {
        while (ready == 0 && !ended) {
            std::optional<BodyPiece> piece = all();
            // ended stays set, so the wrapped source is not asked again once it ran out or went
            // past the last kept event.
            ended = !piece || piece->event > last;
            if (ended)
                break;
            held.append(std::move(*piece));
            if (held.last().event > 0)
                ready = held.size();
        }
        if (ready == 0)
            return std::nullopt;
        --ready;
        return held.takeFirst();
    };
}

// The pieces of `body` over and over; nothing only when the body is empty.
BodySource repeated(const BodySource &body) {
    // first is only copied, never called, so it stays at the start of the body and can be copied
    // again for the next round.
    return [first = body, current = body]() mutable -> std::optional<BodyPiece> {
        std::optional<BodyPiece> piece = current();
        // Nothing straight after a restart means an empty body; it is passed on, as trying again
        // would loop forever.
        if (!piece) {
            current = first;
            piece = current();
        }
        return piece;
    };
}

} // namespace

ResponsePlan ResponsePlan::bytes(int status, const QByteArray &body, const QByteArray &contentType) {
    ResponsePlan plan;
    plan.status = status;
    // An empty type adds no header and an empty body adds no piece; empty() relies on both.
    if (!contentType.isEmpty())
        plan.setHeader("Content-Type", contentType);
    if (!body.isEmpty())
        plan.pieces.append({body});
    return plan;
}

ResponsePlan ResponsePlan::json(int status, const QJsonValue &body) {
    // A value that is neither array nor object, such as a number or null, goes through toObject()
    // and is sent as {}.
    const QByteArray bytes = body.isArray() ? QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact)
                                            : QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact);
    return ResponsePlan::bytes(status, bytes, "application/json");
}

ResponsePlan ResponsePlan::detail(int status, const QString &text) {
    return json(status, QJsonObject{{QStringLiteral("detail"), text}});
}

ResponsePlan ResponsePlan::empty(int status) {
    return bytes(status, {}, {});
}

ResponsePlan ResponsePlan::redirect(const QUrl &location, int status) {
    ResponsePlan plan = bytes(status, reasonPhrase(status) + ". Redirecting to " + location.toEncoded(),
                              "text/plain; charset=utf-8");
    plan.setHeader("Location", location.toEncoded());
    return plan;
}

ResponsePlan ResponsePlan::geoBlocked() {
    const QJsonObject error{
        {QStringLiteral("message"), QStringLiteral("Vantrel is not available in your country.")},
        {QStringLiteral("error_type"), QStringLiteral("unsupported_country")},
    };
    return json(403, QJsonObject{{QStringLiteral("error"), error}});
}

// A geo block wins over a forced status. Without either the result is nothing, even if the fault
// has a body or a content type, and the caller keeps its own answer.
std::optional<ResponsePlan> ResponsePlan::forced(const Fault &fault) {
    if (fault.geoBlocked)
        return geoBlocked();
    if (!fault.status)
        return std::nullopt;
    const QByteArray body = fault.body.value_or(QByteArray());
    QByteArray type = fault.contentType;
    // An explicit type is kept. Otherwise a body that parses as JSON, such as {"a":1}, is labelled
    // JSON and one like oops plain text; an empty body gets no type.
    if (type.isEmpty() && !body.isEmpty()) {
        QJsonParseError error;
        QJsonDocument::fromJson(body, &error);
        type = error.error == QJsonParseError::NoError ? "application/json" : "text/plain; charset=utf-8";
    }
    return bytes(*fault.status, body, type);
}

void ResponsePlan::setHeader(const QByteArray &name, const QByteArray &value) {
    for (auto &entry : headers) {
        // The first entry of that name is overwritten in place, keeping its position and spelling,
        // so setting a header twice does not send it twice.
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0) {
            entry.second = value;
            return;
        }
    }
    headers.append({name, value});
}

// A missing header and one with an empty value both give an empty result.
QByteArray ResponsePlan::header(QByteArrayView name) const {
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

BodySource ResponsePlan::bodySource() const {
    // The closure holds copies, so it may outlive the plan, and clearing pieces afterwards does
    // not affect it.
    return [pieces = pieces, more = morePieces, next = qsizetype(0)]() mutable -> std::optional<BodyPiece> {
        if (next < pieces.size())
            return pieces.at(next++);
        return more ? more() : std::nullopt;
    };
}

QByteArray ResponsePlan::body() const {
    QByteArray all;
    BodySource source = bodySource();
    // Ends only when the source does, so a plan made endless without an event limit must not get
    // here unless its body is empty.
    while (const std::optional<BodyPiece> piece = source())
        all += piece->bytes;
    return all;
}

void ResponsePlan::applyTransportFaults(const Fault &fault) {
    // Delays add up: a plan of 100 ms under a fault of 50 ms waits 150 ms.
    delayMs += fault.delayMs;
    dropBeforeResponse = dropBeforeResponse || fault.dropBeforeResponse;
    if (fault.dropAfterBytes)
        dropAfterBytes = fault.dropAfterBytes;
    if (fault.endlessBody) {
        morePieces = repeated(bodySource());
        // The new source already yields these pieces; left here they would be sent once more ahead
        // of it.
        pieces.clear();
        chunked = true; // a body without end has no length
    }
    // Comes after the endless case so that the event limit also cuts a repeated body.
    if (fault.dropAfterEvents) {
        morePieces = upToEvent(bodySource(), *fault.dropAfterEvents);
        pieces.clear();
        dropAtEnd = true;
    }
    if (fault.holdOpen) {
        // A body that never ends needs a framing without a length.
        holdOpen = true;
        chunked = true;
    }
}

QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 202:
        return "Accepted";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 303:
        return "See Other";
    case 307:
        return "Temporary Redirect";
    case 308:
        return "Permanent Redirect";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 411:
        return "Length Required";
    case 413:
        return "Payload Too Large";
    case 415:
        return "Unsupported Media Type";
    case 422:
        return "Unprocessable Entity";
    case 429:
        return "Too Many Requests";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

} // namespace Emulator
