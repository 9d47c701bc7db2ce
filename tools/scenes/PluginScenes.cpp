/*
 * Builds the view models of the plug-in selection and the plug-in store for QML, each over a
 * scripted service and a container of its own. A call makes the service, fills its published
 * lists, registers the screens' factories around it and lets a factory make the model. One
 * emulator world, shared by these models, lends its web origin, link policy and conversation
 * coordinators. Services and containers are kept until this object goes, and the destructor then
 * ends the calls that still wait.
 */
#include "PluginScenes.h"

#include "Emulator/LogoImages.h"
#include "Support/EmulatorMainScreen.h"
#include "Support/ScriptedPluginService.h"
#include "Vantrel/Registrations.h"
#include "Vantrel/UI/Main/LoggedInScreens.h"
#include "Vantrel/UI/MessageRows/RemoteIconView.h"

using PluginAuth = Tarvik::Plugin::Auth;

PluginScenes::PluginScenes()
    : world_(std::make_unique<TestSupport::EmulatorMainScreen>()) {}

PluginScenes::~PluginScenes() {
    // The calls a scene left waiting end now, so that none waits for ever; their models are gone by
    // the time they resume.
    for (const auto &plugins : services_)
        for (const auto &gate : plugins->gates)
            gate->fail();
}

QList<Tarvik::Plugin> PluginScenes::samples() const {
    const auto sample = [this](const QString &id, const QString &name, const QString &description,
                               const QString &logo, PluginAuth auth, bool installed) {
        Tarvik::Plugin plugin;
        plugin.id = id;
        plugin.namespace_ = id;
        plugin.nameForHuman = name;
        plugin.descriptionForHuman = description;
        // Transit Times passes no logo, so its logoURL keeps the default instead of pointing at a
        // file without a name.
        if (!logo.isEmpty())
            plugin.logoURL = image(logo);
        plugin.auth = auth;
        plugin.isInstalled = installed;
        return plugin;
    };
    // Weather, transit and notes are installed; recipes and quantum are not. The logo names cover
    // a PNG, a plain SVG, an SVG name followed by a query, one with its suffix in capitals, and
    // none.
    return {
        sample(QStringLiteral("weather"), QStringLiteral("Weather Now"),
               QStringLiteral("Forecasts and current conditions for any place."),
               QStringLiteral("weather.png"), PluginAuth::none, true),
        sample(QStringLiteral("recipes"), QStringLiteral("Recipe Box"),
               QStringLiteral("Find recipes by ingredient and save them. Shopping lists follow from the "
                              "recipes you keep, sorted by the aisles of your usual shop."),
               QStringLiteral("recipes.svg"), PluginAuth::oauth, false),
        sample(QStringLiteral("transit"), QStringLiteral("Transit Times"),
               QStringLiteral("Departures and routes for public transport."), {}, PluginAuth::serviceHTTP,
               true),
        sample(QStringLiteral("notes"), QStringLiteral("Notebook"),
               QStringLiteral("Keep notes from your chats in one place."), QStringLiteral("notes.svg?v=2"),
               PluginAuth::userHTTP, true),
        sample(QStringLiteral("quantum"), QStringLiteral("Quantum Sketch"),
               QStringLiteral("Draws circuit diagrams from descriptions."), QStringLiteral("quantum.SVG"),
               PluginAuth::none, false),
    };
}

// Each service is also stored in services_, which is how the destructor reaches its gates. An
// empty answer leaves every call waiting until then.
std::shared_ptr<PluginsTest::ScriptedPluginService>
PluginScenes::service(std::function<void(PluginsTest::Gate &)> answer) {
    auto made = std::make_shared<PluginsTest::ScriptedPluginService>();
    made->answer = std::move(answer);
    services_.push_back(made);
    return made;
}

Platform::Container &PluginScenes::screens(std::shared_ptr<PluginsTest::ScriptedPluginService> service) {
    // The vector holds pointers, so this reference stays valid when later calls add containers and
    // the vector moves its elements.
    Platform::Container &made = *screens_.emplace_back(std::make_unique<Platform::Container>());
    Vantrel::registerLoggedInScreens(made);
    // The overrides are in place before the container is handed back, so the caller's first
    // resolve of a factory already meets the scripted service.
    made.override(Tarvik::pluginServiceKey, std::move(service));
    made.override(Vantrel::logKey, std::make_shared<Logging::Log>(QStringLiteral("main")));
    made.override(Vantrel::webInterfaceKey, std::make_shared<QUrl>(world_->server.origin()));
    made.override(Vantrel::linkPolicyKey, world_->container.resolve(Vantrel::linkPolicyKey));
    return made;
}

Vantrel::PluginSelectionViewModel *PluginScenes::selection() {
    // Its refreshes never end: the list stays as it is.
    auto plugins = service({});
    QList<Tarvik::Plugin> installed;
    // Quantum joins the installed list although its isInstalled is false. That gives weather,
    // transit, notes and quantum, in the order of samples(); recipes is left out.
    for (const Tarvik::Plugin &plugin : samples())
        if (plugin.isInstalled || plugin.id == u"quantum")
            installed << plugin;
    plugins->installed.set(installed);
    // The first three, weather, transit and notes, are selected, which leaves quantum as the
    // unselected row. The limit below is set by hand, not counted from this selection.
    plugins->selected.set(installed.mid(0, 3));
    plugins->reachedMax.set(true);
    // The coordinator comes from the world's container, while the factory comes from the container
    // made for this one model.
    const auto coordinators = world_->container.resolve(Vantrel::conversationCoordinatorProviderKey);
    const Tarvik::Conversation conversation(QStringLiteral("plugins-scene"),
                                            Tarvik::ConversationConfig{QStringLiteral("qrm-3.5"), {}});
    return (*screens(plugins).resolve(Vantrel::pluginSelectionFactoryKey))(
        coordinators->coordinator(conversation), this);
}

// "loading" has no branch of its own: its answer stays empty, so its calls wait. Any unknown word
// ends up the same way.
Vantrel::PluginStoreViewModel *PluginScenes::store(const QString &content) {
    std::function<void(PluginsTest::Gate &)> answer;
    if (content == u"error")
        answer = [](PluginsTest::Gate &gate) { gate.fail(); };
    else if (content == u"empty")
        answer = [](PluginsTest::Gate &gate) { gate.succeed({}); };
    auto plugins = service(std::move(answer));
    // The lists are filled before the model is made, so it starts with content. "list" has an
    // empty answer too, so no reply replaces these samples.
    if (content == u"list") {
        plugins->available.set(samples());
        plugins->hasMoreAvailable.set(true);
    }
    auto *store = (*screens(plugins).resolve(Vantrel::pluginStoreFactoryKey))(this);
    // One install under way, which never ends in the scene.
    if (content == u"list")
        store->install(QStringLiteral("quantum"));
    return store;
}

QUrl PluginScenes::image(const QString &name) const {
    return Emulator::LogoImages::url(world_->server.origin(), name);
}

// Only the Loading status counts as unsettled, so a failed logo does not hold a scene back. A null
// item gives false, but an item without any logos gives true, as none_of holds for an empty list.
bool PluginScenes::logosSettled(QQuickItem *item) const {
    if (!item)
        return false;
    // The search goes through all depths of the QObject tree, which can differ from the tree of
    // visual parents, and does not include item itself.
    const auto logos = item->findChildren<Vantrel::RemoteIconView *>();
    return std::none_of(logos.cbegin(), logos.cend(), [](const Vantrel::RemoteIconView *logo) {
        return logo->status() == Vantrel::RemoteIconView::Status::Loading;
    });
}
