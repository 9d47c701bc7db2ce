/*
 * Translates the messages of an ask between their C++ types and JSON, both ways. Each message is
 * one object whose key tells its kind: "ask" or "models" for a request, "accepted", "question",
 * "result", "models" or "error" for a reply, and "answer" for what the user said. The encode
 * functions build the object by hand, while the decode functions go through readLine() and the
 * codecs below, so a key changed on one side must change on the other. The serving app decodes
 * requests and answers and encodes replies; the other three functions are the counterparts for the
 * start that asks.
 */
#include "VantrelApp/Intents/AskProtocol.h"

#include "Platform/Json/JsonDocument.h"

#include <QJsonArray>

namespace API {

// The channel's messages, read as every other JSON of the app is: a missing optional key or null is
// absent, a value of the wrong type fails with its coding path.

template <>
struct JsonCodec<VantrelApp::AskRequest> {
    static constexpr const char *typeName = "AskRequest";
    // An empty "ask" object is valid: no prompt, no model and both flags false. A missing prompt
    // is then left for the intent to ask for.
    static VantrelApp::AskRequest decode(const JsonDecoder &d) {
        const JsonKeyedDecoder ask = d.object();
        return {ask.optional<QString>(u"prompt"), ask.optional<bool>(u"newChat").value_or(false),
                ask.optional<QString>(u"model"), ask.optional<bool>(u"continuous").value_or(false)};
    }
};

template <>
struct JsonCodec<VantrelApp::ModelsRequest> {
    static constexpr const char *typeName = "ModelsRequest";
    static VantrelApp::ModelsRequest decode(const JsonDecoder &d) {
        // Called only for its check, so that "models" with something other than an object is
        // refused; keys inside it are not looked at.
        d.object();
        return {};
    }
};

template <>
struct JsonCodec<VantrelApp::AskQuestion> {
    static constexpr const char *typeName = "AskQuestion";
    static VantrelApp::AskQuestion decode(const JsonDecoder &d) {
        using Kind = Platform::Intents::IntentParameter::Kind;
        const JsonKeyedDecoder question = d.object();
        const QString kind = question.required<QString>(u"kind");
        // Checked here because the choice below would take any other word for text.
        if (kind != u"text" && kind != u"boolean")
            d.fail(DecodingError::Kind::dataCorrupted, QStringLiteral("Unknown kind of question."));
        return {question.required<QString>(u"parameter"), kind == u"boolean" ? Kind::boolean : Kind::text,
                question.required<QString>(u"dialog")};
    }
};

template <>
struct JsonCodec<Platform::Intents::IntentResult> {
    static constexpr const char *typeName = "IntentResult";
    static Platform::Intents::IntentResult decode(const JsonDecoder &d) {
        const JsonKeyedDecoder result = d.object();
        return {result.required<QString>(u"value"), result.required<QString>(u"dialog")};
    }
};

// Reads each element of the "models" list in decodeReply(). A request, by contrast, carries its
// model as a single string.
template <>
struct JsonCodec<VantrelApp::ModelEntity> {
    static constexpr const char *typeName = "ModelEntity";
    static VantrelApp::ModelEntity decode(const JsonDecoder &d) {
        const JsonKeyedDecoder model = d.object();
        return {model.required<QString>(u"slug"), model.required<QString>(u"name")};
    }
};

} // namespace API

namespace VantrelApp {

using Platform::Intents::IntentParameter;
using Platform::Intents::IntentResult;

namespace {

// What read() makes of the line's one JSON object. Text that is not one, and whatever read() refuses,
// is an AskProtocolError saying where (never the values, which are the user's text).
template <typename T, typename Read>
T readLine(const QByteArray &line, Read &&read) {
    // Optional because the value arrives through a callback, and so T needs no default
    // constructor. The dereference at the end relies on the callback having run whenever nothing
    // was thrown.
    std::optional<T> value;
    try {
        API::JsonDocument::read(line,
                                [&](const API::JsonDecoder &root) { value.emplace(read(root.object())); });
    } catch (const API::DecodingError &error) {
        throw AskProtocolError(error.what());
    }
    return std::move(*value);
}

QByteArray lineOf(const QJsonObject &object) {
    return API::JsonDocument::serialize(object, false);
}

// Null reads back as absent, which keeps a prompt that was never given apart from an empty one.
QJsonValue optionalText(const std::optional<QString> &text) {
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

} // namespace

QByteArray encodeRequest(const LaunchRequest &request) {
    if (const auto *ask = std::get_if<AskRequest>(&request)) {
        return lineOf({{"ask", QJsonObject{{"prompt", optionalText(ask->prompt)},
                                           {"newChat", ask->newChat},
                                           {"model", optionalText(ask->model)},
                                           {"continuous", ask->continuous}}}});
    }
    // Whatever is not an ask is written as a models request, so a further alternative in
    // LaunchRequest needs its own branch before this.
    return lineOf({{"models", QJsonObject()}});
}

LaunchRequest decodeRequest(const QByteArray &line) {
    return readLine<LaunchRequest>(line, [](const API::JsonKeyedDecoder &object) -> LaunchRequest {
        // The order decides when several keys are present: with both "ask" and "models", the ask
        // wins. A null "ask" counts as absent and the search goes on.
        if (auto ask = object.optional<AskRequest>(u"ask"))
            return *ask;
        if (object.optional<ModelsRequest>(u"models"))
            return ModelsRequest{};
        throw AskProtocolError("unknown request");
    });
}

QByteArray encodeReply(const AskReply &reply) {
    // One overload for each alternative of AskReply, chosen by std::visit; the keys must match
    // those decodeReply() looks for.
    struct Encoder {
        QJsonObject operator()(const AskAccepted &) const { return {{"accepted", true}}; }
        QJsonObject operator()(const AskQuestion &question) const {
            return {
                {"question",
                 QJsonObject{{"parameter", question.parameter},
                             {"kind", question.kind == IntentParameter::Kind::boolean ? "boolean" : "text"},
                             {"dialog", question.dialog}}}};
        }
        QJsonObject operator()(const IntentResult &result) const {
            return {{"result", QJsonObject{{"value", result.value}, {"dialog", result.dialog}}}};
        }
        // No models gives an empty list under the key, which decodes as an empty choice and not as
        // an unknown reply.
        QJsonObject operator()(const QList<ModelEntity> &models) const {
            QJsonArray list;
            for (const ModelEntity &model : models)
                list.append(QJsonObject{{"slug", model.slug}, {"name", model.name}});
            return {{"models", list}};
        }
        QJsonObject operator()(const AskFailure &failure) const { return {{"error", failure.text}}; }
    };
    return lineOf(std::visit(Encoder{}, reply));
}

AskReply decodeReply(const QByteArray &line) {
    return readLine<AskReply>(line, [](const API::JsonKeyedDecoder &object) -> AskReply {
        // Only true counts: {"accepted": false} falls through to the other keys and, with none of
        // them there, ends as an unknown reply.
        if (object.optional<bool>(u"accepted").value_or(false))
            return AskAccepted{};
        if (auto question = object.optional<AskQuestion>(u"question"))
            return *question;
        if (auto result = object.optional<IntentResult>(u"result"))
            return *result;
        if (auto models = object.optional<QList<ModelEntity>>(u"models"))
            return *models;
        if (auto error = object.optional<QString>(u"error"))
            return AskFailure{*error};
        throw AskProtocolError("unknown reply");
    });
}

// An empty answer is a real message, and in continuous mode it ends the chat normally. There is no
// form for a dismissal: the serving host takes a channel that ends without a message as that.
QByteArray encodeAnswer(const QString &answer) {
    return lineOf({{"answer", answer}});
}

// The key is required, so a missing or null answer throws instead of passing for an empty one; the
// serving host then refuses the channel and reports no answer.
QString decodeAnswer(const QByteArray &line) {
    return readLine<QString>(
        line, [](const API::JsonKeyedDecoder &object) { return object.required<QString>(u"answer"); });
}

} // namespace VantrelApp
