#pragma once
// The messages of an ask handed to the running app over its launch channel, one JSON object a
// message (a long one goes in several lines of the socket, see LaunchMessages).
//
//     start -> app   {"ask": {"prompt": "..." | null, "newChat": false, "model": "..." | null,
//                              "continuous": false}}      or {"models": {}}
//     app -> start   {"accepted": true}                   at once
//                    {"question": {"parameter": "prompt", "kind": "text" | "boolean", "dialog": "..."}}
//     start -> app   {"answer": "..."}                     ("true" or "false" for a boolean)
//     app -> start   {"result": {"value": "...", "dialog": "..."}} | {"models": [{"slug", "name"}]}
//                    | {"error": "..."}                    then the app hangs up
//
// The start hanging up dismisses whatever is asked. Unknown fields are ignored; anything else that
// does not fit is refused with AskProtocolError. Any thread.
#include "Platform/Async/Error.h"
#include "Platform/Intents/AppIntent.h"
#include "VantrelApp/Intents/ModelEntity.h"

#include <QByteArray>
#include <QJsonObject>

#include <optional>
#include <variant>

namespace VantrelApp {

class AskProtocolError : public Platform::Error {
public:
    using Error::Error;
};

struct AskRequest {
    std::optional<QString> prompt; // nothing: asked for
    bool newChat = false;
    std::optional<QString> model;
    bool continuous = false;
    bool operator==(const AskRequest &) const = default;
};

struct ModelsRequest {
    bool operator==(const ModelsRequest &) const = default;
};

using LaunchRequest = std::variant<AskRequest, ModelsRequest>;

struct AskQuestion {
    QString parameter;
    Platform::Intents::IntentParameter::Kind kind = Platform::Intents::IntentParameter::Kind::text;
    QString dialog;
    bool operator==(const AskQuestion &) const = default;
};

struct AskAccepted {
    bool operator==(const AskAccepted &) const = default;
};
struct AskFailure {
    QString text;
    bool operator==(const AskFailure &) const = default;
};

// What the app sends a start.
using AskReply =
    std::variant<AskAccepted, AskQuestion, Platform::Intents::IntentResult, QList<ModelEntity>, AskFailure>;

QByteArray encodeRequest(const LaunchRequest &request);
LaunchRequest decodeRequest(const QByteArray &line);
QByteArray encodeReply(const AskReply &reply);
AskReply decodeReply(const QByteArray &line);
QByteArray encodeAnswer(const QString &answer);
QString decodeAnswer(const QByteArray &line);

} // namespace VantrelApp
