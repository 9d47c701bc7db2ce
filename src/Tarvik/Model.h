#pragma once
// The models the account may use and the selector's groups of them, as the rest of the app sees
// them: markers and tools the app does not know are dropped, so the backend can add new ones freely.
#include "API/ModelsBodies.h"

#include <optional>

namespace Tarvik {

struct Model {
    enum class Tag { alpha, confidential };
    enum class Tool { tools3 };
    // Qualitative ratings for the model details.
    struct Properties {
        qint64 conciseness = 0;
        qint64 reasoning = 0;
        qint64 speed = 0;
        bool operator==(const Properties &) const = default;
    };

    QString slug; // the model sent with a stream request and kept in a conversation's configuration
    QString title;
    QString description;
    QList<Tag> tags;
    QList<Tool> enabledTools;
    std::optional<Properties> properties; // only when the backend rates all three

    const QString &id() const { return slug; }
    bool supportsPlugins() const { return !enabledTools.isEmpty(); }

    static Model from(const API::ModelsResponse::Model &wire);

    bool operator==(const Model &) const = default;
};

struct ModelCategory {
    using CategoryType = API::ModelsResponseCategory::CategoryType;

    CategoryType categoryType = CategoryType::unknown;
    QString humanCategoryName;
    QString defaultModelSlug;

    // The raw value of the category type ("qrm_3.5", "qrm_4", "unknown").
    QString id() const;

    static ModelCategory from(const API::ModelsResponseCategory &wire);

    bool operator==(const ModelCategory &) const = default;
};

// The first category's default model when it is in models, else the first model; none without
// models. Later categories never name the default.
std::optional<Model> defaultModel(const QList<Model> &models, const QList<ModelCategory> &categories);

} // namespace Tarvik
