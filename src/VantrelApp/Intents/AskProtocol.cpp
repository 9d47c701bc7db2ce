#include "VantrelApp/Intents/AskProtocol.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace VantrelApp {

using Platform::Intents::IntentParameter;
using Platform::Intents::IntentResult;

namespace {

QJsonObject objectOf(const QByteArray &line) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw AskProtocolError("the line is not a JSON object");
    return document.object();
}

QByteArray lineOf(const QJsonObject &object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QJsonValue optionalText(const std::optional<QString> &text) {
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

QString text(const QJsonObject &object, const char *key) {
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isString())
        throw AskProtocolError(std::string("\"") + key + "\" is not a text");
    return value.toString();
}

std::optional<QString> optionalText(const QJsonObject &object, const char *key) {
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return text(object, key);
}

bool flag(const QJsonObject &object, const char *key) {
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined())
        return false;
    if (!value.isBool())
        throw AskProtocolError(std::string("\"") + key + "\" is not a boolean");
    return value.toBool();
}

QJsonObject member(const QJsonObject &object, const char *key) {
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isObject())
        throw AskProtocolError(std::string("\"") + key + "\" is not an object");
    return value.toObject();
}

} // namespace

QByteArray encodeRequest(const LaunchRequest &request) {
    if (const auto *ask = std::get_if<AskRequest>(&request)) {
        return lineOf({{"ask", QJsonObject{{"prompt", optionalText(ask->prompt)},
                                           {"newChat", ask->newChat},
                                           {"model", optionalText(ask->model)},
                                           {"continuous", ask->continuous}}}});
    }
    return lineOf({{"models", QJsonObject()}});
}

LaunchRequest decodeRequest(const QByteArray &line) {
    const QJsonObject object = objectOf(line);
    if (object.contains(QLatin1String("ask"))) {
        const QJsonObject ask = member(object, "ask");
        return AskRequest{optionalText(ask, "prompt"), flag(ask, "newChat"), optionalText(ask, "model"),
                          flag(ask, "continuous")};
    }
    if (object.contains(QLatin1String("models"))) {
        member(object, "models");
        return ModelsRequest{};
    }
    throw AskProtocolError("unknown request");
}

QByteArray encodeReply(const AskReply &reply) {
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
    const QJsonObject object = objectOf(line);
    if (object.value(QLatin1String("accepted")).toBool())
        return AskAccepted{};
    if (object.contains(QLatin1String("question"))) {
        const QJsonObject question = member(object, "question");
        const QString kind = text(question, "kind");
        if (kind != QLatin1String("text") && kind != QLatin1String("boolean"))
            throw AskProtocolError("unknown kind of question");
        return AskQuestion{text(question, "parameter"),
                           kind == QLatin1String("boolean") ? IntentParameter::Kind::boolean
                                                            : IntentParameter::Kind::text,
                           text(question, "dialog")};
    }
    if (object.contains(QLatin1String("result"))) {
        const QJsonObject result = member(object, "result");
        return IntentResult{text(result, "value"), text(result, "dialog")};
    }
    if (object.contains(QLatin1String("models"))) {
        const QJsonValue list = object.value(QLatin1String("models"));
        if (!list.isArray())
            throw AskProtocolError("\"models\" is not a list");
        QList<ModelEntity> models;
        for (const QJsonValue &entry : list.toArray()) {
            if (!entry.isObject())
                throw AskProtocolError("a model is not an object");
            models.append(ModelEntity{text(entry.toObject(), "slug"), text(entry.toObject(), "name")});
        }
        return models;
    }
    if (object.contains(QLatin1String("error")))
        return AskFailure{text(object, "error")};
    throw AskProtocolError("unknown reply");
}

QByteArray encodeAnswer(const QString &answer) {
    return lineOf({{"answer", answer}});
}

QString decodeAnswer(const QByteArray &line) {
    return text(objectOf(line), "answer");
}

} // namespace VantrelApp
