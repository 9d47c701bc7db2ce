/*
 * Runs the debug screens on an emulator-backed set of services. The constructor puts the profile
 * on the staff domain, builds the debug model, then starts the sign-in; signedIn tells when a
 * staff user is there. The other models are made from the debug model on request.
 */
#include "DebugScenes.h"

#include "Support/EmulatorMainScreen.h"
#include "Tarvik/DomainServices.h"
#include "Vantrel/SharedServices.h"

DebugScenes::DebugScenes()
    : world_(std::make_unique<TestSupport::EmulatorMainScreen>()) {
    const QString domain = Platform::DeploymentConfig::defaults().staffEmailDomain;
    world_->server.updateKnobs(
        [domain](Emulator::Knobs &knobs) { knobs.profile.email = QStringLiteral("ada@") + domain; });
    debug_ =
        new Vantrel::DebugViewModel(Vantrel::DebugViewModel::Dependencies::resolve(world_->container), this);
    world_->signIn();
}

DebugScenes::~DebugScenes() = default;

Vantrel::DebugViewModel *DebugScenes::debugModel() {
    return debug_;
}

bool DebugScenes::signedIn() const {
    const auto user = world_->container.resolve(Tarvik::userProviderKey)->currentUser();
    return user && user->isEmployee(Platform::DeploymentConfig::defaults().staffEmailDomain);
}

Vantrel::FeatureFlagViewModel *DebugScenes::featureFlagModel() {
    auto *model = debug_->makeFeatureFlagViewModel(this);
    model->setEnabled(false, model->localFlagModels().first());
    // Index 4 is the fifth remote flag, so the list must hold at least five entries, and the local
    // list at least one.
    model->setEnabled(true, model->remoteFlagModels().at(4));
    return model;
}

Vantrel::IconPickerViewModel *DebugScenes::iconPickerModel() {
    world_->container.resolve(Settings::settingsKey)->setAlternateIconName(QStringLiteral("AppIcon-Circle"));
    return debug_->makeIconPickerViewModel(this);
}
