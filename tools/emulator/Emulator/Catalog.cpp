/*
 * Builds the models, categories and plug-ins of the emulated service as fresh JSON on each call,
 * from literals alone, so two calls with the same arguments give equal results. Two file-local
 * builders fix the shape of a model and of a plug-in, and the public functions fill them in. The
 * slug lists are derived from models(), so a model added there is also accepted when
 * ConversationApi checks a reply request. The categories and defaultModel() repeat slugs as
 * literals and have to be changed by hand together with models().
 */
#include "Emulator/Catalog.h"
#include "Emulator/LogoImages.h"

namespace Emulator {
namespace {

// ratings is read by position as reasoning, speed, conciseness, so it needs at least three
// entries; QList does not promise a range check here. Each number becomes a pair with the scale's
// upper end: {3, 5, 3} gives reasoning [3,5], speed [5,5] and conciseness [3,5].
QJsonObject model(const QString &slug, const QString &title, const QString &description, int maxTokens,
                  const QStringList &tags, const QStringList &tools, const QList<int> &ratings) {
    QJsonObject model{
        {QStringLiteral("slug"), slug},
        {QStringLiteral("max_tokens"), maxTokens},
        {QStringLiteral("title"), title},
        {QStringLiteral("description"), description},
        {QStringLiteral("tags"), QJsonArray::fromStringList(tags)},
        {QStringLiteral("capabilities"), QJsonObject()},
        {QStringLiteral("qualitative_properties"),
         QJsonObject{{QStringLiteral("reasoning"), QJsonArray{ratings[0], 5}},
                     {QStringLiteral("speed"), QJsonArray{ratings[1], 5}},
                     {QStringLiteral("conciseness"), QJsonArray{ratings[2], 5}}}},
    };
    // Without tools the key is left out instead of being sent as an empty array, unlike tags,
    // which stay as []. So qrm-4 has no enabled_tools, while qrm-4-browsing carries ["tools"].
    if (!tools.isEmpty())
        model.insert(QStringLiteral("enabled_tools"), QJsonArray::fromStringList(tools));
    return model;
}

// ns is used for several fields that must agree: the manifest's name_for_model, the namespace, the
// first label of the domain and, for OAuth, the client id. For "weather" the domain becomes
// weather.example.com.
QJsonObject plugin(const QString &id, const QString &ns, const QString &name, const QString &description,
                   const QString &authType, const QString &logo) {
    QJsonObject manifest{
        {QStringLiteral("schema_version"), QStringLiteral("v1")},
        {QStringLiteral("name_for_model"), ns},
        {QStringLiteral("name_for_human"), name},
        {QStringLiteral("description_for_human"), description},
        {QStringLiteral("auth"), QJsonObject{{QStringLiteral("type"), authType}}},
    };
    // An empty logo means no logo_url key at all, which is how the transit plug-in comes to have
    // none.
    if (!logo.isEmpty())
        manifest.insert(QStringLiteral("logo_url"), logo);
    QJsonObject plugin{
        {QStringLiteral("id"), id},
        {QStringLiteral("domain"), ns + QStringLiteral(".example.com")},
        {QStringLiteral("namespace"), ns},
        {QStringLiteral("status"), QStringLiteral("approved")},
        {QStringLiteral("manifest"), manifest},
    };
    // The client id exists just for OAuth plug-ins: "recipes" gets client-recipes, and the other
    // auth types have no such key.
    if (authType == u"oauth")
        plugin.insert(QStringLiteral("oauth_client_id"), QStringLiteral("client-") + ns);
    return plugin;
}

} // namespace

QJsonArray Catalog::models() {
    return {
        model(QStringLiteral("qrm-3.5"), QStringLiteral("Default (QRM-3.5)"),
              QStringLiteral("Our fastest model, great for everyday tasks."), 8191, {}, {}, {3, 5, 3}),
        model(QStringLiteral("qrm-4"), QStringLiteral("QRM-4"),
              QStringLiteral("Our most powerful model, capable of advanced reasoning and creativity."), 4095,
              {QStringLiteral("flagship")}, {}, {5, 2, 4}),
        model(QStringLiteral("qrm-4-browsing"), QStringLiteral("Web Browsing"),
              QStringLiteral("QRM-4 that looks pages up on the web when a question needs them."), 4095,
              {QStringLiteral("flagship"), QStringLiteral("preview")}, {QStringLiteral("tools")}, {5, 2, 4}),
        model(QStringLiteral("qrm-4-plugins"), QStringLiteral("Plugins"),
              QStringLiteral("QRM-4 that calls the plug-ins chosen for the conversation."), 8195,
              {QStringLiteral("flagship"), QStringLiteral("preview"), QStringLiteral("toolbox")},
              {QStringLiteral("tools3")}, {5, 2, 4}),
    };
}

QJsonArray Catalog::categories() {
    const auto category = [](const QString &kind, const QString &name, const QString &defaultModel) {
        return QJsonObject{{QStringLiteral("category"), kind},
                           {QStringLiteral("human_category_name"), name},
                           {QStringLiteral("default_model"), defaultModel},
                           {QStringLiteral("subscription_level"), QStringLiteral("free")}};
    };
    // The third is a kind this client does not know (it shows without an icon), and the one road in
    // the app to a model that takes plug-ins.
    return {category(QStringLiteral("qrm_3.5"), QStringLiteral("QRM-3.5"), QStringLiteral("qrm-3.5")),
            category(QStringLiteral("qrm_4"), QStringLiteral("QRM-4"), QStringLiteral("qrm-4")),
            category(QStringLiteral("qrm_4_plugins"), QStringLiteral("Toolbox"),
                     QStringLiteral("qrm-4-plugins"))};
}

// Keeps the order of models() and reads the slugs back out of its JSON, so there is no second list
// to maintain.
QStringList Catalog::modelSlugs() {
    QStringList slugs;
    for (const QJsonValue &entry : models())
        slugs.append(entry.toObject().value(QStringLiteral("slug")).toString());
    return slugs;
}

// The extra slug is appended to the list modelSlugs() has just returned, so neither models() nor
// modelSlugs() shows it.
QStringList Catalog::acceptedModelSlugs() {
    return modelSlugs() << QStringLiteral("text-corvane-002-render");
}

// Must stay equal to a slug in models(); ConversationApi::seed writes it into the replies it
// makes.
QString Catalog::defaultModel() {
    return QStringLiteral("qrm-3.5");
}

// Returns the five fixed entries first and then the generated ones; a generated count of zero or
// less adds none. origin affects the logo addresses and nothing else, so ids and namespaces are
// the same for every origin.
QList<QJsonObject> Catalog::plugins(const QUrl &origin, int generated) {
    const auto logo = [&origin](const QString &file) { return LogoImages::url(origin, file).toString(); };
    QList<QJsonObject> plugins{
        plugin(QStringLiteral("plugin-0c1b8a4e-1d2f-4a5b-9c3d-7e6f5a4b3c21"), QStringLiteral("weather"),
               QStringLiteral("Weather Now"),
               QStringLiteral("Forecasts and current conditions for any place."), QStringLiteral("none"),
               logo(QStringLiteral("weather.png"))),
        plugin(QStringLiteral("plugin-1d2c9b5f-2e3a-4b6c-8d4e-8f7a6b5c4d32"), QStringLiteral("recipes"),
               QStringLiteral("Recipe Box"), QStringLiteral("Find recipes by ingredient and save them."),
               QStringLiteral("oauth"), logo(QStringLiteral("recipes.svg"))),
        plugin(QStringLiteral("plugin-2e3dac60-3f4b-4c7d-9e5f-9a8b7c6d5e43"), QStringLiteral("transit"),
               QStringLiteral("Transit Times"), QStringLiteral("Departures and routes for public transport."),
               QStringLiteral("service_http"), {}),
        plugin(QStringLiteral("plugin-3f4ebd71-4a5c-4d8e-8f6a-ab9c8d7e6f54"), QStringLiteral("notes"),
               QStringLiteral("Notebook"), QStringLiteral("Keep notes from your chats in one place."),
               QStringLiteral("user_http"), logo(QStringLiteral("notes.svg?v=2"))),
        plugin(QStringLiteral("plugin-4a5fce82-5b6d-4e9f-9a7b-bcad9e8f7a65"), QStringLiteral("quantum"),
               QStringLiteral("Quantum Sketch"), QStringLiteral("Draws circuit diagrams from descriptions."),
               QStringLiteral("device_code"), logo(QStringLiteral("quantum.SVG"))),
    };
    // Counting starts at 1, and everything about an entry follows from n, so a test can compute
    // it. n = 1 gives namespace sample1, id plugin-sample-000001 and generated-1.svg; n = 2 gives
    // generated-2.png. Six digits is a minimum width, so larger numbers keep all their digits and
    // ids stay distinct.
    for (int n = 1; n <= generated; ++n) {
        const QString ns = QStringLiteral("sample%1").arg(n);
        plugins.append(plugin(QStringLiteral("plugin-sample-%1").arg(n, 6, 10, QLatin1Char('0')), ns,
                              QStringLiteral("Sample Plugin %1").arg(n),
                              QStringLiteral("A generated entry of the store, number %1.").arg(n),
                              QStringLiteral("none"),
                              logo(QStringLiteral("generated-%1.%2").arg(n).arg(n % 2 ? u"svg" : u"png"))));
    }
    return plugins;
}

} // namespace Emulator
