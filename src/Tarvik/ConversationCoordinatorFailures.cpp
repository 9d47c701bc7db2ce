// How a failed stream is reported: the backend's error body read in its two known shapes (or as
// text), the state that the message list shows, a log line and the completion-error event.
#include "Tarvik/ConversationCoordinator.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace Tarvik {

namespace {

// The backend's error text is its own to choose, may run to a megabyte and may echo the user's words:
// the log line and the completion-error event keep only its start. The error row shows it whole.
constexpr qsizetype recordedTextLength = 200;

QString forRecord(const QString &text) {
    if (text.size() <= recordedTextLength)
        return text;
    qsizetype length = recordedTextLength;
    if (text.at(length - 1).isHighSurrogate())
        --length; // never half a character
    return text.left(length) + QStringLiteral("…");
}

// {"detail": {"message": "...", "code": "...", "clearsIn": 30}}; the keys are read exactly as
// written, so a snake-case "clears_in" is not seen.
struct DetailError {
    QString message;
    QString code;
    std::optional<qint64> clearsIn;

    // For the log line.
    QString description() const {
        return QStringLiteral("ConversationStreamDetailError(detail: Detail(message: \"%1\", code: \"%2\", "
                              "clearsIn: %3))")
            .arg(forRecord(message), forRecord(code),
                 clearsIn ? QString::number(*clearsIn) : QStringLiteral("none"));
    }
};

// {"detail": "..."}
struct StringError {
    QString detail;

    // For the log line.
    QString description() const {
        return QStringLiteral("ConversationStreamStringError(detail: \"%1\")").arg(forRecord(detail));
    }
};

std::optional<QJsonObject> bodyObject(const QByteArray &body) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

std::optional<DetailError> detailError(const QJsonObject &body) {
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
    if (clearsIn.isUndefined() || clearsIn.isNull())
        return decoded;
    // Only a whole number is an Int; anything else fails this shape.
    const double number = clearsIn.toDouble();
    if (!clearsIn.isDouble() || number != double(qint64(number)))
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

} // namespace

bool ConversationCoordinator::handleStreamError(std::exception_ptr error) {
    using Kind = ConversationCoordinatorError::Kind;
    const auto publish = [this](Kind kind, std::optional<QString> text = std::nullopt) {
        setState(ConversationState::erroredOut(ConversationCoordinatorError(kind, std::move(text))));
    };
    const auto trackReason = [this](const QString &reason) {
        track(Analytics::ThreadEvent::completionError,
              Analytics::AnalyticsProperties{{QStringLiteral("reason"), forRecord(reason)}});
    };

    try {
        std::rethrow_exception(error);
    } catch (const API::APIError &apiError) {
        if (apiError.kind() != API::APIError::Kind::code) {
            log().error(QStringLiteral("Other API error received"), apiError);
            publish(Kind::unknown);
            return true;
        }
        const QString status = QString::number(apiError.statusCode());
        const QString requestId = apiError.requestId().value_or(QString());
        const std::optional<QJsonObject> body = bodyObject(apiError.body());
        if (const auto decoded = body ? detailError(*body) : std::nullopt) {
            publish(Kind::httpError, decoded->message);
            trackReason(decoded->code);
            log().error(status + QStringLiteral(", object: ") + decoded->description() +
                        QStringLiteral(", requestId: ") + requestId);
        } else if (const auto decoded = body ? stringError(*body) : std::nullopt) {
            publish(Kind::httpError, decoded->detail);
            trackReason(decoded->detail);
            log().error(status + QStringLiteral(", object: ") + decoded->description() +
                        QStringLiteral(", requestId: ") + requestId);
        } else if (const std::optional<QString> &text = apiError.bodyText()) {
            log().error(status + QStringLiteral(", string: ") + forRecord(*text) +
                        QStringLiteral(", requestId: ") + requestId);
            publish(Kind::httpError, *text);
            trackReason(*text);
        } else {
            publish(Kind::unknown);
            trackReason(QStringLiteral("unknown"));
            log().error(QStringLiteral("Conversation stream failed, requestId: ") + requestId, apiError);
        }
        return true;
    } catch (const Platform::CancelledError &) {
        return false;
    } catch (...) {
        if (services_.remoteFeatureFlagManager->boolFor(
                Flagpole::RemoteFeatureFlagKey::disableStreamingNetworkErrorFix))
            return false;
        log().error(QStringLiteral("Other error received"), error);
        publish(Kind::unknown);
        return true;
    }
}

} // namespace Tarvik
