/*
 * Sets up a conversation screen whose models list is a canned reply, so that the model selector
 * can be shown with a chosen offer. screenModel() puts a provider fed by that reply into the
 * container of world_, builds the screen and starts the load. The load runs on its own, so
 * settled() and openDetails() are asked repeatedly until the screen is ready. selectorModel()
 * builds a selector alone, from the same container.
 */
#include "ConfiguratorScenes.h"

#include "Platform/Async/Spawn.h"
#include "Support/EmulatorMainScreen.h"
#include "Support/FakeRequestMaker.h"
#include "Support/FakeTokenProvider.h"
#include "Tarvik/DomainServices.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QJsonObject model(const QString &slug, const QString &title, bool plugins) {
    QJsonObject model{{"slug", slug},
                      {"max_tokens", 4096},
                      {"title", title},
                      {"description", "An invented model"},
                      {"tags", QJsonArray()}};
    // The tools entry is the only thing that marks a model as having plugins.
    if (plugins)
        model.insert("enabled_tools", QJsonArray{"tools3"});
    return model;
}

QJsonObject category(const QString &type, const QString &name, const QString &defaultModel) {
    return {{"category", type}, {"human_category_name", name}, {"default_model", defaultModel}};
}

QByteArray offerBody(ConfiguratorScenes::Offer offer) {
    // All four models are sent with every offer; only the categories differ.
    const QJsonArray models{model("qrm-3.5", "Default (QRM-3.5)", false), model("qrm-4", "QRM-4", false),
                            model("qrm-4-plugins", "Plugins", true), model("qrm-x", "Preview", false)};
    // The first category's default model is the account's, which a new chat takes.
    QJsonArray categories;
    switch (offer) {
    case ConfiguratorScenes::TwoCategories:
        categories = {category("qrm_3.5", "QRM-3.5", "qrm-3.5"), category("qrm_4", "QRM-4", "qrm-4")};
        break;
    case ConfiguratorScenes::ThreeCategories:
        categories = {category("qrm_3.5", "QRM-3.5", "qrm-3.5"), category("qrm_4", "QRM-4", "qrm-4"),
                      category("qrm_preview", "Preview", "qrm-x")};
        break;
    case ConfiguratorScenes::PluginsModel:
        // QRM-4 comes first here, so its default, the plugins model, becomes the account's.
        categories = {category("qrm_4", "QRM-4", "qrm-4-plugins"), category("qrm_3.5", "QRM-3.5", "qrm-3.5")};
        break;
    }
    return QJsonDocument(QJsonObject{{"models", models}, {"categories", categories}}).toJson();
}

// Takes the pointer by value, so the coroutine keeps the provider alive while it waits.
QCoro::Task<void> load(std::shared_ptr<Tarvik::ModelsProvider> models) {
    co_await models->fetchModels(true);
}

} // namespace

ConfiguratorScenes::ConfiguratorScenes()
    : world_(std::make_unique<TestSupport::EmulatorMainScreen>()) {}

// Defined where EmulatorMainScreen is a complete type, as destroying world_ requires.
ConfiguratorScenes::~ConfiguratorScenes() = default;

Vantrel::ConversationRootViewModel *ConfiguratorScenes::screenModel(Offer offer) {
    auto transport = std::make_shared<TestSupport::FakeRequestMaker>();
    transport->route(QStringLiteral("/models"), offerBody(offer));
    Platform::DeploymentConfig deployment;
    deployment.backendOrigin = QUrl(QStringLiteral("https://backend.example"));
    auto api =
        std::make_shared<API::API>(transport, nullptr, std::make_shared<TestSupport::FakeTokenProvider>(),
                                   std::nullopt, deployment, QStringLiteral("DEVICE-1"));
    auto models = std::make_shared<Tarvik::ModelsProvider>(api);
    // Must come before the screen is built, so that what it resolves from the container is this
    // provider.
    world_->container.override(Tarvik::modelsProviderKey, models);
    root_ = world_->screen(false).release();
    // release() gave up the unique pointer's ownership, and the parent takes it over.
    root_->setParent(this);
    Platform::spawn(load(models));
    return root_;
}

Vantrel::SegmentedModelSelectorViewModel *ConfiguratorScenes::selectorModel() {
    const auto coordinator = world_->container.resolve(Vantrel::conversationCoordinatorProviderKey)
                                 ->coordinator(Tarvik::Conversation(
                                     QStringLiteral("C-1"), Tarvik::ConversationConfig::defaultConfig()));
    return new Vantrel::SegmentedModelSelectorViewModel(
        Vantrel::SegmentedModelSelectorViewModel::Dependencies::resolve(world_->container), coordinator,
        this);
}

// Ready means that the selector is fully opaque, has a category and no longer shows the "unknown"
// model. A null screen or a missing selector counts as not ready.
bool ConfiguratorScenes::settled(QQuickItem *screen) const {
    auto *selector = screen ? screen->findChild<QQuickItem *>(QStringLiteral("modelSelector")) : nullptr;
    return selector && selector->opacity() == 1.0 && !selector->property("selectedCategory").isNull() &&
           selector->property("selectedId").toString() != QStringLiteral("unknown");
}

// Meant to be called until it returns true: the call that triggers the opening still returns
// false, and a later one finds the details open.
bool ConfiguratorScenes::openDetails(QQuickItem *screen) {
    QObject *details = screen ? screen->findChild<QObject *>(QStringLiteral("modelDetails")) : nullptr;
    if (details && details->property("opened").toBool())
        return true;
    if (!settled(screen))
        return false;
    QObject *selector = screen->findChild<QObject *>(QStringLiteral("modelSelector"));
    // Details that are visible but not yet opened are on their way, and toggling again could close
    // them.
    if (!details || !details->property("visible").toBool())
        QMetaObject::invokeMethod(selector, "toggleDetails",
                                  Q_ARG(QVariant, selector->property("selectedCategory")));
    return false;
}
