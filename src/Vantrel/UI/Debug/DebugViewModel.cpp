/*
 * Takes a snapshot of the user, device, interface setting and running backend when built, then
 * keeps it current through the user subscription and its own setters. The setters write to the
 * settings first and signal only when the shown value differs. Copying the refresh token is the
 * one asynchronous path: a task slot numbers each run, so a result that comes back late can be
 * told from the current one. The sunset and outage triggers and the two child models are handed
 * straight to the observers and factories.
 */
#include "Vantrel/UI/Debug/DebugViewModel.h"

#include "Platform/Async/Error.h"
#include "Tarvik/DomainServices.h"
#include "Vantrel/MakeOrNull.h"
#include "Vantrel/Observers/FailwhaleStateObserver.h"
#include "Vantrel/Observers/SunsetStateObserver.h"
#include "Vantrel/SharedServices.h"
#include "Vantrel/UI/Debug/FeatureFlagViewModel.h"
#include "Vantrel/UI/Debug/IconPickerViewModel.h"

#include <QPointer>

namespace Vantrel {

// The services stay shared with the container, while the deployment, the log and the two factories
// are dereferenced here and kept as the model's own values.
DebugViewModel::Dependencies DebugViewModel::Dependencies::resolve(Platform::Container &container) {
    return {
        .api = container.resolve(API::apiKey),
        .auth = container.resolve(Auth::authKey),
        .settings = container.resolve(Settings::settingsKey),
        .userProvider = container.resolve(Tarvik::userProviderKey),
        .sunsetStateObserver = container.resolve(sunsetStateObserverKey),
        .failwhaleStateObserver = container.resolve(failwhaleStateObserverKey),
        .pasteboard = container.resolve(pasteboardKey),
        .secretPasteboard = container.resolve(secretPasteboardKey),
        .deployment = *container.resolve(deploymentKey),
        .log = *container.resolve(logKey),
        .makeFeatureFlags = *container.resolve(featureFlagViewModelFactoryKey),
        .makeIconPicker = *container.resolve(iconPickerViewModelFactoryKey),
    };
}

DebugViewModel::DebugViewModel(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , dependencies_(std::move(dependencies)) {
    // The parameter has been moved from by now, so the body must read the member.
    auto &d = dependencies_;
    // The running client's base, not the stored choice: a new choice applies only at the next start.
    backendEnvironment_ =
        Vantrel::backendEnvironment(d.api->baseURL(), API::BackendBaseURLs::of(d.deployment));
    experimentalInterfaceEnabled_ = d.settings->experimentalInterfaceEnabled();
    currentUser_ = d.userProvider->currentUser();
    // The user is read before subscribing, and the comparison drops a value equal to the one
    // already shown, so a repeat of the same user causes no signal.
    bag_ += d.userProvider->currentUserPublisher().subscribe(this,
                                                             [this](const std::optional<Tarvik::User> &user) {
                                                                 if (user == currentUser_)
                                                                     return;
                                                                 currentUser_ = user;
                                                                 emit currentUserChanged();
                                                             });
    deviceId_ = d.api->deviceId();
}

// An empty text covers two cases: nobody is signed in, or the user has no such id.
QString DebugViewModel::id(Id which) const {
    switch (which) {
    case Id::User:
        return currentUser_ ? currentUser_->id.value_or(QString()) : QString();
    case Id::Auth0:
        return currentUser_ ? currentUser_->auth0ID.value_or(QString()) : QString();
    case Id::Device:
        return deviceId_;
    }
    return {};
}

QString DebugViewModel::shown(const QString &id) {
    return id.isEmpty() ? QString::fromLatin1(missingIdText) : id;
}

void DebugViewModel::setExperimentalInterfaceEnabled(bool enabled) {
    dependencies_.settings->setExperimentalInterfaceEnabled(enabled);
    if (enabled == experimentalInterfaceEnabled_)
        return;
    experimentalInterfaceEnabled_ = enabled;
    emit experimentalInterfaceEnabledChanged();
}

void DebugViewModel::setBackendEnvironment(BackendEnvironment environment) {
    // The override takes effect when the client is next made, at the next start.
    dependencies_.settings->setCustomBaseURL(
        overrideURL(environment, API::BackendBaseURLs::of(dependencies_.deployment)));
    // The store above must come before this check, because the shown value starts as the running
    // client's environment and not as the stored choice. Say the client runs on staging and
    // localhost was stored in an earlier opening of the screen: picking staging equals the shown
    // value, yet it still has to replace the stored localhost.
    if (environment == backendEnvironment_)
        return;
    backendEnvironment_ = environment;
    emit backendEnvironmentChanged();
}

// Indexes follow allBackendEnvironments, so 1 selects staging; one outside the list, such as -1,
// is ignored. The getter returns the enum's number as the index, so that list has to stay in the
// enum's order.
void DebugViewModel::setBackendEnvironmentIndex(int index) {
    const auto environments = allBackendEnvironments();
    if (index >= 0 && std::size_t(index) < environments.size())
        setBackendEnvironment(environments[std::size_t(index)]);
}

QStringList DebugViewModel::environmentNames() const {
    QStringList names;
    for (const BackendEnvironment environment : allBackendEnvironments())
        names.append(rawValue(environment));
    return names;
}

void DebugViewModel::copyId(Id which) {
    dependencies_.pasteboard->setText(id(which));
}

// The slot supplies the stop token and the run's generation, and both go into the coroutine so
// that it can check them after its wait.
void DebugViewModel::copyRefreshToken() {
    refreshTokenCopy_.start([this](std::stop_token stop, Platform::TaskSlot::Generation generation) {
        return copyStoredRefreshToken(std::move(stop), generation);
    });
}

QCoro::Task<void> DebugViewModel::copyStoredRefreshToken(std::stop_token stop,
                                                         Platform::TaskSlot::Generation generation) {
    // The model can be destroyed while the coroutine waits, and this pointer then turns null. The
    // log is copied for the same reason: a failure is still logged when the members are gone.
    QPointer<DebugViewModel> self(this);
    const Logging::Log log = dependencies_.log;
    std::optional<QString> token;
    try {
        token = co_await dependencies_.auth->refreshToken();
    } catch (const std::exception &) {
        log.error(QStringLiteral("Could not refresh token in the debug view"), std::current_exception());
        // The slot is a member, so it may be touched only while the model still exists.
        if (self)
            refreshTokenCopy_.finish(generation);
        co_return;
    }
    // A screen left or a later copy meanwhile: nothing goes on the clipboard.
    if (!self || !refreshTokenCopy_.isCurrent(generation) || stop.stop_requested())
        co_return;
    // From here to the end there is no further wait, so the check above still holds when the
    // members are used.
    refreshTokenCopy_.finish(generation);
    dependencies_.secretPasteboard->copy(token.value_or(QString()), refreshTokenClipboardLifetime);
}

// This trigger and the three below change the observer's state only; the model keeps no copy and
// emits nothing.
void DebugViewModel::triggerSoftSunset() {
    dependencies_.sunsetStateObserver->triggerDebugState(API::SunsetStatus::softDeprecation);
}

void DebugViewModel::triggerHardSunset() {
    dependencies_.sunsetStateObserver->triggerDebugState(API::SunsetStatus::hardDeprecation);
}

void DebugViewModel::triggerPartialOutage() {
    dependencies_.failwhaleStateObserver->triggerDebugState(API::ServerStatus::partialOutage);
}

void DebugViewModel::triggerFullOutage() {
    dependencies_.failwhaleStateObserver->triggerDebugState(API::ServerStatus::fullOutage);
}

FeatureFlagViewModel *DebugViewModel::makeFeatureFlagViewModel(QObject *owner) const {
    return makeOrNull(dependencies_.makeFeatureFlags, owner);
}

IconPickerViewModel *DebugViewModel::makeIconPickerViewModel(QObject *owner) const {
    return makeOrNull(dependencies_.makeIconPicker, owner);
}

} // namespace Vantrel
