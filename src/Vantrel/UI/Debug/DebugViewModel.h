#pragma once
// The staff debug screen's model: the ids of the signed-in user and of the device (each copied as
// is, never as the "ID missing!" text shown in its place), the refresh token (read from the secure
// store only when it is copied, never held or shown, and taken off the clipboard after a minute or
// at sign-out if still there, by the session's secret pasteboard, so leaving the screen does not
// leave it there), the backend environment of the running client and the
// experimental interface (each written to the preferences only when changed here, applied at the
// next start), the made-up sunset and outage states, and the models of the two screens it opens.
// The settings make a new one for each opening of the screen, which owns it: each opening shows the
// running client's environment, and a copy still being read when the screen is left copies nothing.
// Main thread.
#include "API/API.h"
#include "Auth/Auth.h"
#include "Logging/Log.h"
#include "Platform/Async/TaskHandle.h"
#include "Platform/Config/DeploymentConfig.h"
#include "Platform/Pasteboard/Pasteboard.h"
#include "Platform/Pasteboard/SecretPasteboard.h"
#include "Platform/Reactive/Subscription.h"
#include "Settings/SettingsManager.h"
#include "Tarvik/UserProvider.h"
#include "Vantrel/Observers/FailwhaleStateObserver.h"
#include "Vantrel/Observers/SunsetStateObserver.h"
#include "Vantrel/UI/Debug/BackendEnvironment.h"

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>

Q_MOC_INCLUDE("Vantrel/UI/Debug/FeatureFlagViewModel.h")
Q_MOC_INCLUDE("Vantrel/UI/Debug/IconPickerViewModel.h")

namespace Vantrel {

class FeatureFlagViewModel;
class IconPickerViewModel;

class DebugViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the settings' model")
    Q_PROPERTY(QString userIdText READ userIdText NOTIFY currentUserChanged)
    Q_PROPERTY(QString auth0IdText READ auth0IdText NOTIFY currentUserChanged)
    Q_PROPERTY(QString deviceIdText READ deviceIdText CONSTANT)
    Q_PROPERTY(bool experimentalInterfaceEnabled READ experimentalInterfaceEnabled WRITE
                   setExperimentalInterfaceEnabled NOTIFY experimentalInterfaceEnabledChanged)
    // The index of the environment in environmentNames.
    Q_PROPERTY(int backendEnvironment READ backendEnvironmentIndex WRITE setBackendEnvironmentIndex NOTIFY
                   backendEnvironmentChanged)
    Q_PROPERTY(QStringList environmentNames READ environmentNames CONSTANT)

public:
    // The ids the screen shows, each with a Copy action.
    enum class Id { User, Auth0, Device };
    Q_ENUM(Id)

    // Makes a debug view model as a child of parent.
    using Factory = std::function<DebugViewModel *(QObject *parent)>;

    // Shown in place of an id that is missing.
    static constexpr const char *missingIdText = "ID missing!";
    // How long a copied refresh token may stay on the clipboard.
    static constexpr std::chrono::seconds refreshTokenClipboardLifetime{60};

    struct Dependencies {
        std::shared_ptr<API::API> api;
        std::shared_ptr<Auth::Auth> auth;
        std::shared_ptr<Settings::SettingsManager> settings;
        std::shared_ptr<Tarvik::UserProviderType> userProvider;
        std::shared_ptr<SunsetStateObserver> sunsetStateObserver;
        std::shared_ptr<FailwhaleStateObserver> failwhaleStateObserver;
        std::shared_ptr<Platform::Pasteboard> pasteboard;
        std::shared_ptr<Platform::SecretPasteboard> secretPasteboard;
        Platform::DeploymentConfig deployment;
        Logging::Log log;
        std::function<FeatureFlagViewModel *(QObject *parent)> makeFeatureFlags;
        std::function<IconPickerViewModel *(QObject *parent)> makeIconPicker;

        static Dependencies resolve(Platform::Container &container);
    };

    explicit DebugViewModel(Dependencies dependencies, QObject *parent = nullptr);

    const std::optional<Tarvik::User> &currentUser() const { return currentUser_; }
    // The id itself; empty when missing.
    QString id(Id which) const;
    QString userIdText() const { return shown(id(Id::User)); }
    QString auth0IdText() const { return shown(id(Id::Auth0)); }
    QString deviceIdText() const { return shown(id(Id::Device)); }

    bool experimentalInterfaceEnabled() const { return experimentalInterfaceEnabled_; }
    void setExperimentalInterfaceEnabled(bool enabled);

    BackendEnvironment backendEnvironment() const { return backendEnvironment_; }
    void setBackendEnvironment(BackendEnvironment environment);
    int backendEnvironmentIndex() const { return int(backendEnvironment_); }
    void setBackendEnvironmentIndex(int index);
    QStringList environmentNames() const;

    // Puts the id on the clipboard: an empty text when it is missing.
    Q_INVOKABLE void copyId(Vantrel::DebugViewModel::Id which);
    // Reads the stored refresh token and puts it on the clipboard (an empty text when there is
    // none). A failed read is logged and leaves the clipboard as it was.
    Q_INVOKABLE void copyRefreshToken();

    Q_INVOKABLE void triggerSoftSunset();
    Q_INVOKABLE void triggerHardSunset();
    Q_INVOKABLE void triggerPartialOutage();
    Q_INVOKABLE void triggerFullOutage();

    // The models of the screens this one opens, each new, as a child of owner (the opened page);
    // null when it cannot be made.
    Q_INVOKABLE Vantrel::FeatureFlagViewModel *makeFeatureFlagViewModel(QObject *owner) const;
    Q_INVOKABLE Vantrel::IconPickerViewModel *makeIconPickerViewModel(QObject *owner) const;

signals:
    void currentUserChanged();
    void experimentalInterfaceEnabledChanged();
    void backendEnvironmentChanged();

private:
    static QString shown(const QString &id);
    QCoro::Task<void> copyStoredRefreshToken(std::stop_token stop, Platform::TaskSlot::Generation generation);

    Dependencies dependencies_;
    std::optional<Tarvik::User> currentUser_;
    QString deviceId_;
    bool experimentalInterfaceEnabled_ = false;
    BackendEnvironment backendEnvironment_ = BackendEnvironment::unknown;
    Platform::SubscriptionBag bag_;
    Platform::TaskSlot refreshTokenCopy_;
};

// The session's factory of debug models (registerLoggedInScreens).
inline constexpr Platform::Key<DebugViewModel::Factory> debugViewModelFactoryKey{"debugViewModelFactory"};

} // namespace Vantrel
