/*
 * Converts models and categories from their wire form and picks the default model from the
 * results. Absent optional lists are read as empty, and unrecognised tags and tools are skipped,
 * so neither stops a conversion.
 */
#include "Tarvik/Model.h"

namespace Tarvik {

namespace {

std::optional<Model::Tag> tagNamed(const QString &raw) {
    if (raw == u"alpha")
        return Model::Tag::alpha;
    if (raw == u"confidential")
        return Model::Tag::confidential;
    return std::nullopt;
}

// The first number of a rating list; none for a missing or empty list.
std::optional<qint64> firstRating(const std::optional<QList<qint64>> &ratings) {
    if (!ratings || ratings->isEmpty())
        return std::nullopt;
    return ratings->first();
}

} // namespace

Model Model::from(const API::ModelsResponse::Model &wire) {
    Model model;
    model.slug = wire.slug;
    model.title = wire.title;
    model.description = wire.description;
    for (const QString &raw : wire.tags)
        if (const auto tag = tagNamed(raw))
            model.tags.append(*tag);
    // value_or returns a temporary, which the range-for keeps alive until the loop ends.
    for (const QString &raw : wire.enabledTools.value_or(QList<QString>{}))
        if (raw == u"tools3")
            model.enabledTools.append(Tool::tools3);
    if (wire.qualitativeProperties) {
        const auto conciseness = firstRating(wire.qualitativeProperties->conciseness);
        const auto reasoning = firstRating(wire.qualitativeProperties->reasoning);
        const auto speed = firstRating(wire.qualitativeProperties->speed);
        // Ratings are taken all together or not at all: 3, 4 and an empty speed list leave
        // properties unset.
        if (conciseness && reasoning && speed)
            model.properties = Properties{*conciseness, *reasoning, *speed};
    }
    return model;
}

QString ModelCategory::id() const {
    return API::rawValue(categoryType);
}

ModelCategory ModelCategory::from(const API::ModelsResponseCategory &wire) {
    return ModelCategory{wire.category, wire.humanCategoryName, wire.defaultModel};
}

std::optional<Model> defaultModel(const QList<Model> &models, const QList<ModelCategory> &categories) {
    // The emptiness check guards first(). With models a and b, a first category naming b gives b;
    // one naming c matches nothing and falls through to a.
    if (!categories.isEmpty())
        for (const Model &model : models)
            if (model.slug == categories.first().defaultModelSlug)
                return model;
    if (models.isEmpty())
        return std::nullopt;
    return models.first();
}

} // namespace Tarvik
