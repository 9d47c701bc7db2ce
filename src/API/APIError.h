#pragma once
// The backend client's failures that concern the backend itself. Texts for the user come from
// errorDescription(); what() names the case and the status only: never the body, its text or the URL.
#include "Platform/Async/Error.h"

#include <QByteArray>
#include <QUrl>

#include <optional>

namespace API {

class APIError : public Platform::Error {
public:
    enum class Kind {
        code,           // the backend answered with a status outside 200 to 299
        failwhale,      // the service is down
        missingAuth,    // the account information is missing
        notHTTPResponse // the response was not an HTTP response
    };

    // Builds `code`; the body text is the body read as UTF-8, absent when it is not valid UTF-8.
    static APIError codeError(int statusCode, QByteArray data, std::optional<QString> requestId,
                              std::optional<QUrl> url);
    static APIError failwhale(std::optional<QString> message = std::nullopt);
    static APIError missingAuth();
    static APIError notHTTPResponse();

    Kind kind() const { return kind_; }
    int statusCode() const { return statusCode_; }
    const QByteArray &body() const { return body_; }
    const std::optional<QString> &bodyText() const { return bodyText_; }
    const std::optional<QString> &requestId() const { return requestId_; }
    const std::optional<QUrl> &url() const { return url_; }
    // The failwhale message; never shown.
    const std::optional<QString> &message() const { return message_; }

    QString errorDescription() const override;

private:
    APIError(Kind kind, std::string what)
        : Error(std::move(what))
        , kind_(kind) {}

    Kind kind_;
    int statusCode_ = 0;
    QByteArray body_;
    std::optional<QString> bodyText_;
    std::optional<QString> requestId_;
    std::optional<QUrl> url_;
    std::optional<QString> message_;
};

// The start of a text the backend chose (an error body, its message), for a log line or an event
// record: the backend may make it megabytes long and may echo the user's words in it. Up to 200
// characters, then "…" when cut; never half a character. The screens show the text whole.
QString excerptForRecord(const QString &text);

} // namespace API
