/*
 * Decodes the list of models and, when sent, the categories that group them. Decoding runs from
 * the outer response down: its lists use the model and category decoders, and a model uses the
 * properties decoder. Identifying fields are required, while ratings, tools and categories may be
 * absent.
 */
#include "API/ModelsBodies.h"

namespace API {

ModelsResponse::Model::Properties JsonCodec<ModelsResponse::Model::Properties>::decode(const JsonDecoder &d) {
    const auto in = d.object();
    ModelsResponse::Model::Properties properties;
    // Each rating is optional by itself, so an object with only some of them, or none, decodes.
    properties.conciseness = in.optional<QList<qint64>>(u"conciseness");
    properties.reasoning = in.optional<QList<qint64>>(u"reasoning");
    properties.speed = in.optional<QList<qint64>>(u"speed");
    return properties;
}

ModelsResponse::Model JsonCodec<ModelsResponse::Model>::decode(const JsonDecoder &d) {
    const auto in = d.object();
    ModelsResponse::Model model;
    model.slug = in.required<QString>(u"slug");
    model.maxTokens = in.required<qint64>(u"maxTokens");
    model.title = in.required<QString>(u"title");
    model.description = in.required<QString>(u"description");
    model.tags = in.required<QList<QString>>(u"tags");
    model.enabledTools = in.optional<QList<QString>>(u"enabledTools");
    model.qualitativeProperties = in.optional<ModelsResponse::Model::Properties>(u"qualitativeProperties");
    return model;
}

ModelsResponseCategory JsonCodec<ModelsResponseCategory>::decode(const JsonDecoder &d) {
    const auto in = d.object();
    ModelsResponseCategory category;
    // An unfamiliar category value becomes unknown through the enum's catch-all, but the key
    // itself must be there.
    category.category = in.required<ModelsResponseCategory::CategoryType>(u"category");
    category.humanCategoryName = in.required<QString>(u"humanCategoryName");
    category.defaultModel = in.required<QString>(u"defaultModel");
    return category;
}

ModelsResponse JsonCodec<ModelsResponse>::decode(const JsonDecoder &d) {
    const auto in = d.object();
    ModelsResponse response;
    response.models = in.required<QList<ModelsResponse::Model>>(u"models");
    // No categories key leaves this empty, which differs from a list with no entries.
    response.categories = in.optional<QList<ModelsResponseCategory>>(u"categories");
    return response;
}

} // namespace API
