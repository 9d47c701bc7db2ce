#pragma once
// The body of the models endpoint: the models the account may use and the selector's groups.
#include "Platform/Json/WireEnum.h"

namespace API {

struct ModelsResponseCategory {
    // A group we do not know is `unknown`, so a new group on the backend cannot break the list.
    enum class CategoryType { qrm3_5, qrm4, unknown };
    CategoryType category = CategoryType::unknown;
    QString humanCategoryName;
    QString defaultModel;
    bool operator==(const ModelsResponseCategory &) const = default;
};

struct ModelsResponse {
    struct Model {
        // Ratings as the backend sends them, passed on uninterpreted.
        struct Properties {
            std::optional<QList<qint64>> conciseness;
            std::optional<QList<qint64>> reasoning;
            std::optional<QList<qint64>> speed;
            bool operator==(const Properties &) const = default;
        };
        QString slug;
        qint64 maxTokens = 0;
        QString title;
        QString description;
        QList<QString> tags;
        std::optional<QList<QString>> enabledTools;
        std::optional<Properties> qualitativeProperties;
        bool operator==(const Model &) const = default;
    };
    QList<Model> models;
    std::optional<QList<ModelsResponseCategory>> categories;
    bool operator==(const ModelsResponse &) const = default;
};

template <>
struct WireEnumTraits<ModelsResponseCategory::CategoryType> {
    using E = ModelsResponseCategory::CategoryType;
    static constexpr const char *typeName = "CategoryType";
    static constexpr std::array<std::pair<E, std::u16string_view>, 3> cases{{
        {E::qrm3_5, u"qrm_3.5"},
        {E::qrm4, u"qrm_4"},
        {E::unknown, u"unknown"},
    }};
    static constexpr std::optional<E> catchAll = E::unknown;
};

API_DECLARE_JSON_DECODER(ModelsResponse::Model::Properties)
API_DECLARE_JSON_DECODER(ModelsResponse::Model)
API_DECLARE_JSON_DECODER(ModelsResponseCategory)
API_DECLARE_JSON_DECODER(ModelsResponse)

} // namespace API
