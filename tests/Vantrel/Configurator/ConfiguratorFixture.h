#pragma once
// The models list the configurator's tests offer: models by slug (those ending in "-plugins" take
// plug-ins) and categories whose default models may or may not be among them.
#include "Tarvik/Constants.h"
#include "Vantrel/Main/MainFixture.h"

namespace ConfiguratorTest {

inline const QString builtInDefault = Tarvik::Constants::DefaultConversationModel;

struct CatalogueCategory {
    QString type;
    QString name;
    QString defaultModel;
};

// The models list: a model per slug (those ending in "-plugins" take plug-ins) and the categories.
inline QByteArray catalogueBody(const QStringList &slugs, const QList<CatalogueCategory> &categories) {
    QJsonArray models;
    for (const QString &slug : slugs) {
        QJsonObject model{{"slug", slug},
                          {"max_tokens", 4096},
                          {"title", slug.toUpper()},
                          {"description", "An invented model"},
                          {"tags", QJsonArray()}};
        if (slug.endsWith(QStringLiteral("-plugins")))
            model.insert("enabled_tools", QJsonArray{"tools3"});
        models.append(model);
    }
    QJsonArray list;
    for (const CatalogueCategory &category : categories) {
        list.append(QJsonObject{{"category", category.type},
                                {"human_category_name", category.name},
                                {"default_model", category.defaultModel}});
    }
    return QJsonDocument(QJsonObject{{"models", models}, {"categories", list}}).toJson();
}

inline const QList<CatalogueCategory> threeCategories{
    {"qrm_3.5", "Fast", "qrm-3.5"}, {"qrm_4", "Deep", "qrm-4"}, {"mystery", "Other", "qrm-5"}};
inline const QStringList allModels{"qrm-3.5", "qrm-4", "qrm-5", "qrm-4-plugins"};

inline Tarvik::Conversation conversationOn(const QString &slug, const QString &remoteId = {}) {
    Tarvik::Conversation conversation(QStringLiteral("C-") + slug, Tarvik::ConversationConfig{slug, {}});
    if (!remoteId.isEmpty())
        conversation.remoteId = remoteId;
    return conversation;
}

} // namespace ConfiguratorTest
