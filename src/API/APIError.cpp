/*
 * Builds the backend failures and words them for the user. Each factory sets the kind and the
 * what() line through the private constructor, then fills just the fields that belong to its kind.
 * errorDescription() later picks its text from the kind, and for a status error from the status
 * code and request id too.
 */
#include "API/APIError.h"

#include <QStringDecoder>

namespace API {

namespace {
std::optional<QString> utf8Text(const QByteArray &data) {
    // Stateless makes a sequence cut off at the end of the data an error.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Converting to QString is what runs the decoder, so hasError() has to come after it.
    QString text = decoder.decode(data);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}
} // namespace

APIError APIError::codeError(int statusCode, QByteArray data, std::optional<QString> requestId,
                             std::optional<QUrl> url) {
    APIError error(Kind::code, "APIError.code: HTTP status " + std::to_string(statusCode));
    error.statusCode_ = statusCode;
    // Reads data before the next line moves it away.
    error.bodyText_ = utf8Text(data);
    error.body_ = std::move(data);
    error.requestId_ = std::move(requestId);
    error.url_ = std::move(url);
    return error;
}

APIError APIError::failwhale(std::optional<QString> message) {
    APIError error(Kind::failwhale, "APIError.failwhale");
    error.message_ = std::move(message);
    return error;
}

APIError APIError::missingAuth() {
    return APIError(Kind::missingAuth, "APIError.missingAuth");
}

APIError APIError::notHTTPResponse() {
    return APIError(Kind::notHTTPResponse, "APIError.notHTTPResponse");
}

QString APIError::errorDescription() const {
    switch (kind_) {
    case Kind::code: {
        // Without a request id the text keeps its shape with an empty place, as in "(503, )".
        const QString requestId = requestId_.value_or(QString());
        if (statusCode_ >= 500)
            return QStringLiteral("The server is having problems. Please try again later. (%1, %2)")
                .arg(statusCode_)
                .arg(requestId);
        if (statusCode_ == 429)
            return QStringLiteral("Please try again later. (429, %1)").arg(requestId);
        return QStringLiteral("There is a problem with your request. (%1, %2)")
            .arg(statusCode_)
            .arg(requestId);
    }
    case Kind::failwhale:
        return QStringLiteral("The server is overloaded. Please try again later.");
    case Kind::missingAuth:
        return QStringLiteral("There is a problem with your account info. Please try signing out then in.");
    case Kind::notHTTPResponse:
        break;
    }
    return QStringLiteral("The response is invalid. Please try again.");
}

QString excerptForRecord(const QString &text) {
    constexpr qsizetype recordedLength = 200;
    if (text.size() <= recordedLength)
        return text;
    qsizetype length = recordedLength;
    // If unit 199 opens a surrogate pair, its other half at 200 would be cut off, so 199 units are
    // kept.
    if (text.at(length - 1).isHighSurrogate())
        --length;
    return text.left(length) + QStringLiteral("…");
}

} // namespace API
