// The files other programs hand the app: the voice hand-over file another process writes, and the
// deployment file that VANTREL_CONFIG names. The first byte picks the file, the rest is its content.
// Invariants: a hand-over is a record or nothing, and the record written again reads back the same;
// the deployment file gives a configuration or ConfigError and nothing else, every origin the
// tokens go to is safe for them, and the configuration written out as a file loads back the same.
#include "FuzzSupport.h"

#include "Platform/Config/DeploymentConfig.h"
#include "Tarvik/VeliskUpdate.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace {

using Platform::DeploymentConfig;

void checkHandOver(const QByteArray &bytes) {
    const auto update = Tarvik::VeliskUpdate::fromJson(bytes);
    if (!update)
        return;
    FUZZ_CHECK(Tarvik::VeliskUpdate::fromJson(update->toJson()) == update);
}

// Every setting of the file by its key.
const std::pair<const char *, QUrl DeploymentConfig::*> urlSettings[] = {
    {"backend_origin", &DeploymentConfig::backendOrigin},
    {"identity_origin", &DeploymentConfig::identityOrigin},
    {"staging_backend_origin", &DeploymentConfig::stagingBackendOrigin},
    {"onboarding_origin", &DeploymentConfig::onboardingOrigin},
    {"profile_claim_origin", &DeploymentConfig::profileClaimOrigin},
    {"logs_endpoint", &DeploymentConfig::logsEndpoint},
    {"rum_endpoint", &DeploymentConfig::rumEndpoint},
    {"crash_endpoint", &DeploymentConfig::crashEndpoint},
    {"analytics_endpoint", &DeploymentConfig::analyticsEndpoint},
    {"web_interface", &DeploymentConfig::webInterface},
    {"help_center_url", &DeploymentConfig::helpCenterURL},
    {"terms_of_use_url", &DeploymentConfig::termsOfUseURL},
    {"privacy_policy_url", &DeploymentConfig::privacyPolicyURL},
};
const std::pair<const char *, QString DeploymentConfig::*> textSettings[] = {
    {"client_id", &DeploymentConfig::clientId},
    {"audience", &DeploymentConfig::audience},
    {"user_id_claim_namespace", &DeploymentConfig::userIdClaimNamespace},
    {"monitoring_client_token", &DeploymentConfig::monitoringClientToken},
    {"rum_application_id", &DeploymentConfig::rumApplicationId},
    {"analytics_project_token", &DeploymentConfig::analyticsProjectToken},
    {"first_party_domain", &DeploymentConfig::firstPartyDomain},
    {"keychain_access_group", &DeploymentConfig::keychainAccessGroup},
    {"legacy_keychain_access_group", &DeploymentConfig::legacyKeychainAccessGroup},
    {"staff_email_domain", &DeploymentConfig::staffEmailDomain},
};

std::optional<DeploymentConfig> loaded(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("VANTREL_CONFIG"), path);
    try {
        return DeploymentConfig::load(environment);
    } catch (const Platform::ConfigError &) {
        return std::nullopt;
    }
}

void checkDeploymentFile(const QByteArray &bytes) {
    const QTemporaryDir folder;
    FUZZ_CHECK(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("deployment.json"));
    const std::optional<DeploymentConfig> config = loaded(path, bytes);
    if (!config)
        return;
    for (const QUrl &origin : {config->backendOrigin, config->identityOrigin, config->stagingBackendOrigin,
                               config->onboardingOrigin, config->profileClaimOrigin})
        FUZZ_CHECK(Platform::isSafeForCredentials(origin) && origin.path().isEmpty());
    for (const QUrl &page : {config->helpCenterURL, config->termsOfUseURL, config->privacyPolicyURL})
        FUZZ_CHECK(page.scheme() == u"https");
    QJsonObject written;
    for (const auto &[key, field] : urlSettings)
        written.insert(QLatin1String(key), ((*config).*field).toString(QUrl::FullyEncoded));
    for (const auto &[key, field] : textSettings)
        written.insert(QLatin1String(key), (*config).*field);
    FUZZ_CHECK(loaded(path, QJsonDocument(written).toJson()) == config);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const auto input = Fuzz::choiceAndBody(data, size);
    if (!input)
        return 0;
    const QByteArray bytes = input->second.toByteArray();
    if (input->first % 2 == 0)
        checkHandOver(bytes);
    else
        checkDeploymentFile(bytes);
    return 0;
}
