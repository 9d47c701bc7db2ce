#pragma once
// Where this build talks to and who it says it is. A value held by the container, never a static.
// Built-in defaults point at the local emulator; a JSON file named by VANTREL_CONFIG and then
// environment variables override them (README: Configuration).
#include "Platform/Async/Error.h"

#include <QProcessEnvironment>
#include <QString>
#include <QUrl>

namespace Platform {

class ConfigError : public Error {
public:
    using Error::Error;
};

// Whether a URL may be sent credentials: https, or plain http to this device only (a loopback
// address or "localhost"), where nothing crosses the network in clear.
bool isSafeForCredentials(const QUrl &url);

struct DeploymentConfig {
    // Origins (scheme, host, port), not hosts: the emulator listens on plain http on loopback. They
    // receive the bearer and refresh tokens, so plain http is accepted only to this device.
    QUrl backendOrigin;
    QUrl identityOrigin;
    // The staging backend, the one other backend the staff may point the client at.
    QUrl stagingBackendOrigin;
    QString clientId;
    QString audience;
    // Name of the identity token claim that holds {"user_id": ...}.
    QString userIdClaimNamespace;
    // The origin of the onboarding page ("/signup_ext?app=ioschat" under it) and the origin that
    // names the access token's profile claim ("<origin>/profile"). The page is shown signed in,
    // so it takes the same rule as the origins above.
    QUrl onboardingOrigin;
    QUrl profileClaimOrigin;
    // Telemetry intake; an empty URL means nothing is sent.
    QUrl logsEndpoint;
    QUrl rumEndpoint;
    QUrl crashEndpoint;
    QUrl analyticsEndpoint;
    // Public identifiers of the telemetry services (not secrets: every installed copy carries them).
    QString monitoringClientToken;
    QString rumApplicationId;
    QString analyticsProjectToken;
    // The maker's own domain: first-party host for request tracking.
    QString firstPartyDomain;
    QString keychainAccessGroup;
    QString legacyKeychainAccessGroup;
    QString staffEmailDomain;
    // The service's web application, opened in the browser for what the app cannot do itself (a
    // plug-in that needs the user's login or key).
    QUrl webInterface;
    // The maker's pages the settings link to, opened in the browser: https only.
    QUrl helpCenterURL;
    QUrl termsOfUseURL;
    QUrl privacyPolicyURL;

    static constexpr int defaultEmulatorPort = 47110;

    static DeploymentConfig defaults();
    // Defaults, then the file named by VANTREL_CONFIG (if set), then the VANTREL_* variables.
    // Throws ConfigError naming the setting that is malformed.
    static DeploymentConfig
    load(const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());

    bool operator==(const DeploymentConfig &) const = default;
};

} // namespace Platform
