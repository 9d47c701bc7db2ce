/*
 * Sorts the exception that ended a reply stream into what is shown, reported and logged. read()
 * rethrows it to choose by type and passes a backend status error to refusal(), which tries the
 * body as a detail object, then as a detail string, then as plain text, and finally falls back to
 * an unknown error. The decoders answer with an empty optional when a shape does not fit, which
 * lets the next one try. showing() assembles the results that display something; an empty
 * StreamFailure stands for silence.
 */
#include "Tarvik/StreamFailure.h"

#include "API/APIError.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace Tarvik {

namespace {

using Kind = ConversationCoordinatorError::Kind;

// The backend's error texts reach the log line and the completion-error event through
// API::excerptForRecord; the error row shows them whole.
using API::excerptForRecord;

// {"detail": {"message": "...", "code": "...", "clearsIn": 30}}; the keys are read exactly as
// written, so a snake-case "clears_in" is not seen.
struct DetailError {
    QString message;
    QString code;
    // Reaches the log line alone; the shown text and the reason come from message and code.
    std::optional<qint64> clearsIn;

    // For the log line.
    QString description() const {
        return QStringLiteral("ConversationStreamDetailError(detail: Detail(message: \"%1\", code: \"%2\", "
                              "clearsIn: %3))")
            .arg(excerptForRecord(message), excerptForRecord(code),
                 clearsIn ? QString::number(*clearsIn) : QStringLiteral("none"));
    }
};

// {"detail": "..."}
struct StringError {
    QString detail;

    // For the log line.
    QString description() const {
        return QStringLiteral("ConversationStreamStringError(detail: \"%1\")").arg(excerptForRecord(detail));
    }
};

// Empty for malformed JSON and also for valid JSON that is not an object, such as an array;
// refusal() then goes on to the plain text.
std::optional<QJsonObject> bodyObject(const QByteArray &body) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

std::optional<DetailError> detailError(const QJsonObject &body) {
    // A missing key yields an undefined value, which fails the isObject() test like any other
    // wrong type.
    const QJsonValue detail = body.value(QStringLiteral("detail"));
    if (!detail.isObject())
        return std::nullopt;
    const QJsonObject object = detail.toObject();
    const QJsonValue message = object.value(QStringLiteral("message"));
    const QJsonValue code = object.value(QStringLiteral("code"));
    if (!message.isString() || !code.isString())
        return std::nullopt;
    DetailError decoded{message.toString(), code.toString(), std::nullopt};
    const QJsonValue clearsIn = object.value(QStringLiteral("clearsIn"));
    // Absent and null both count as no value and keep the shape valid. A value of another type
    // rejects the whole shape: 30 is accepted, while 30.5 or "30" makes refusal() show the body
    // text instead.
    if (clearsIn.isUndefined() || clearsIn.isNull())
        return decoded;
    // Only a whole number an Int holds is an Int; anything else fails this shape. The range is
    // checked before the cast, which is undefined for a number beyond it (1e300).
    const double number = clearsIn.toDouble();
    // 2^63 is exact as a double, while the largest qint64, 2^63 - 1, is not; hence the upper bound
    // is exclusive. The lower bound, -2^63, fits and is included.
    constexpr double intRange = 0x1p63;
    if (!clearsIn.isDouble() || !(number >= -intRange && number < intRange) || number != std::trunc(number))
        return std::nullopt;
    decoded.clearsIn = qint64(number);
    return decoded;
}

std::optional<StringError> stringError(const QJsonObject &body) {
    const QJsonValue detail = body.value(QStringLiteral("detail"));
    if (!detail.isString())
        return std::nullopt;
    return StringError{detail.toString()};
}

// Cuts the reason but leaves text whole. The caller cuts whatever backend text it puts into
// logMessage.
StreamFailure showing(Kind kind, std::optional<QString> text, std::optional<QString> reason,
                      QString logMessage, std::exception_ptr logError = nullptr) {
    return StreamFailure{ConversationCoordinatorError(kind, std::move(text)),
                         reason ? std::optional(excerptForRecord(*reason)) : std::nullopt,
                         std::move(logMessage), std::move(logError)};
}

// The thrown error is attached to the log in the last case alone; the others already describe the
// body in the log message.
StreamFailure refusal(const API::APIError &error, std::exception_ptr thrown) {
    const QString status = QString::number(error.statusCode());
    const QString requestId = QStringLiteral(", requestId: ") + error.requestId().value_or(QString());
    const std::optional<QJsonObject> body = bodyObject(error.body());
    // A body with code "busy" and status 429 shows its message, reports "busy" as the reason and
    // logs a line starting with "429, object: ".
    if (const auto decoded = body ? detailError(*body) : std::nullopt)
        return showing(Kind::httpError, decoded->message, decoded->code,
                       status + QStringLiteral(", object: ") + decoded->description() + requestId);
    if (const auto decoded = body ? stringError(*body) : std::nullopt)
        return showing(Kind::httpError, decoded->detail, decoded->detail,
                       status + QStringLiteral(", object: ") + decoded->description() + requestId);
    // Also reached by a JSON object that fits neither shape, so its raw text is what the
    // conversation shows.
    if (const std::optional<QString> &text = error.bodyText())
        return showing(Kind::httpError, *text, *text,
                       status + QStringLiteral(", string: ") + excerptForRecord(*text) + requestId);
    return showing(Kind::unknown, std::nullopt, QStringLiteral("unknown"),
                   QStringLiteral("Conversation stream failed") + requestId, std::move(thrown));
}

} // namespace

// error must not be null, since rethrowing a null exception_ptr is undefined. ReplyStream::end()
// calls this only after testing for a failure.
StreamFailure StreamFailure::read(std::exception_ptr error, bool networkErrorFixDisabled) {
    try {
        std::rethrow_exception(error);
    } catch (const API::APIError &apiError) {
        // Other API errors are shown whatever networkErrorFixDisabled says, but carry no reason,
        // so no completion-error event follows.
        if (apiError.kind() == API::APIError::Kind::code)
            return refusal(apiError, error);
        return showing(Kind::unknown, std::nullopt, std::nullopt, QStringLiteral("Other API error received"),
                       error);
    } catch (const Platform::CancelledError &) {
        // A cancellation stays silent whatever the switch says; it needs its own handler ahead of
        // the catch-all, which would otherwise show it while the switch is off.
        return {};
    } catch (...) {
        if (networkErrorFixDisabled)
            return {};
        return showing(Kind::unknown, std::nullopt, std::nullopt, QStringLiteral("Other error received"),
                       error);
    }
}

} // namespace Tarvik
