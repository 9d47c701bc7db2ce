#include "Emulator/ResponsePlan.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace Emulator {

ResponsePlan ResponsePlan::bytes(int status, const QByteArray &body, const QByteArray &contentType) {
    ResponsePlan plan;
    plan.status = status;
    if (!contentType.isEmpty())
        plan.setHeader("Content-Type", contentType);
    if (!body.isEmpty())
        plan.pieces.append({body});
    return plan;
}

ResponsePlan ResponsePlan::json(int status, const QJsonValue &body) {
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

std::optional<ResponsePlan> ResponsePlan::forced(const Fault &fault) {
    if (fault.geoBlocked)
        return geoBlocked();
    if (!fault.status)
        return std::nullopt;
    const QByteArray body = fault.body.value_or(QByteArray());
    QByteArray type = fault.contentType;
    if (type.isEmpty() && !body.isEmpty()) {
        QJsonParseError error;
        QJsonDocument::fromJson(body, &error);
        type = error.error == QJsonParseError::NoError ? "application/json" : "text/plain; charset=utf-8";
    }
    return bytes(*fault.status, body, type);
}

void ResponsePlan::setHeader(const QByteArray &name, const QByteArray &value) {
    for (auto &entry : headers) {
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0) {
            entry.second = value;
            return;
        }
    }
    headers.append({name, value});
}

QByteArray ResponsePlan::header(QByteArrayView name) const {
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

QByteArray ResponsePlan::body() const {
    QByteArray all;
    for (const BodyPiece &piece : pieces)
        all += piece.bytes;
    return all;
}

void ResponsePlan::applyTransportFaults(const Fault &fault) {
    delayMs += fault.delayMs;
    dropBeforeResponse = dropBeforeResponse || fault.dropBeforeResponse;
    if (fault.dropAfterBytes)
        dropAfterBytes = fault.dropAfterBytes;
    if (fault.dropAfterEvents) {
        qsizetype keep = 0;
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            if (pieces[i].event > 0 && pieces[i].event <= *fault.dropAfterEvents)
                keep = i + 1;
        }
        pieces.resize(keep);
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
