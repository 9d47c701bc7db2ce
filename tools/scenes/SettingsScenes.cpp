/*
 * Makes settings models and unopened-link models over one emulated world. The constructor first
 * corrects the world's deployment; settingsModel then prepares the profile and language, signs in
 * and resolves the model from the same container.
 */
#include "SettingsScenes.h"

#include "Platform/Reactive/SyncPublished.h"
#include "Support/EmulatorMainScreen.h"
#include "Tarvik/DomainServices.h"
#include "Vantrel/SharedServices.h"

SettingsScenes::SettingsScenes()
    : world_(std::make_unique<TestSupport::EmulatorMainScreen>()) {
    // The emulator's deployment names no staff domain and no pages of the maker: the built-in ones.
    const auto defaults = Platform::DeploymentConfig::defaults();
    // A copy is changed and put in the container, so only these four fields differ and the
    // deployment object resolved here stays as it was.
    auto deployment =
        std::make_shared<Platform::DeploymentConfig>(*world_->container.resolve(Vantrel::deploymentKey));
    deployment->staffEmailDomain = defaults.staffEmailDomain;
    deployment->helpCenterURL = defaults.helpCenterURL;
    deployment->termsOfUseURL = defaults.termsOfUseURL;
    deployment->privacyPolicyURL = defaults.privacyPolicyURL;
    world_->container.override(Vantrel::deploymentKey, deployment);
}

SettingsScenes::~SettingsScenes() = default;

Vantrel::SettingsViewModel *SettingsScenes::settingsModel(bool staff) {
    const QString domain =
        staff ? Platform::DeploymentConfig::defaults().staffEmailDomain : QStringLiteral("example.org");
    // The address has to be in the emulator's profile before signIn() below, or the sign-in could
    // fetch the earlier one.
    world_->server.updateKnobs(
        [domain](Emulator::Knobs &knobs) { knobs.profile.email = QStringLiteral("ada@") + domain; });
    world_->container.resolve(Settings::settingsKey)->setVeliskLanguageCode(QStringLiteral("fr"));
    world_->signIn();
    return new Vantrel::SettingsViewModel(
        Vantrel::SettingsViewModel::Dependencies::resolve(world_->container), this);
}

bool SettingsScenes::signedIn() const {
    return world_->container.resolve(Tarvik::userProviderKey)->currentUser().has_value();
}

Vantrel::UnopenedLink *SettingsScenes::unopenedLink(const QUrl &address) {
    // Delivered as the link subscribes: the address is there at once.
    return new Vantrel::UnopenedLink(Platform::SyncPublished<QUrl>(address).publisher(), this);
}
