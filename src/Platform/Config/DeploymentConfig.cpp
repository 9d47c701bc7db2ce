/*
 * Turns text from the configuration file and the environment into a checked DeploymentConfig. Both
 * sources go through one table, whose entries pair a setting's two names with a function that
 * checks the text and writes one field, so a value meets the same rule wherever it comes from.
 * load starts with the built-in defaults and lets later sources write over earlier ones, field by
 * field. A malformed value throws ConfigError out of load, so the caller never receives a
 * half-applied configuration. The rule for where credentials may go is also open to other code, as
 * isSafeForCredentials.
 */
#include "Platform/Config/DeploymentConfig.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <functional>
#include <vector>

namespace Platform {
namespace {

// One overridable setting: its key in the config file and its environment variable.
struct Setting {
    const char *fileKey;
    const char *variable;
    // Checks the text before it assigns, so a ConfigError leaves the field with its earlier value.
    std::function<void(DeploymentConfig &, const QString &)> apply;
};

QUrl parseUrl(const QString &name, const QString &text, bool originOnly) {
    // Strict mode makes malformed text invalid, where QUrl's default mode would try to repair it
    // and accept an address nobody wrote.
    const QUrl url(text, QUrl::StrictMode);
    const bool web = url.scheme() == "http" || url.scheme() == "https";
    // Half a character (a JSON file may write "\ud800") survives in the QUrl but not in the address
    // that is sent or opened, which would then differ from the one configured.
    if (!text.isValidUtf16() || !url.isValid() || !web || url.host().isEmpty() || url.hasQuery() ||
        url.hasFragment() || !url.userInfo().isEmpty())
        throw ConfigError("setting " + name.toStdString() + " is not an http(s) URL");
    // A lone "/" is let through because it names the same origin as no path at all.
    if (originOnly && !(url.path().isEmpty() || url.path() == "/"))
        throw ConfigError("setting " + name.toStdString() + " must be an origin without a path");
    if (originOnly && !isSafeForCredentials(url))
        throw ConfigError("setting " + name.toStdString() + " must be https; plain http only to this device");
    // Dropping the lone "/" gives both spellings of an origin one value, so they compare equal.
    return originOnly ? url.adjusted(QUrl::RemovePath) : url;
}

// The field is a template argument, so the returned function captures only name. That is a bare
// pointer kept for as long as the table lives, so pass a string literal.
template <QUrl DeploymentConfig::*Field>
std::function<void(DeploymentConfig &, const QString &)> origin(const char *name) {
    return [name](DeploymentConfig &c, const QString &v) { c.*Field = parseUrl(name, v, true); };
}

template <QUrl DeploymentConfig::*Field>
std::function<void(DeploymentConfig &, const QString &)> endpoint(const char *name) {
    // An empty value turns the endpoint off.
    return [name](DeploymentConfig &c, const QString &v) {
        // The test for empty text has to come first, since parseUrl refuses a URL without a host.
        // Origins and pages have no such exception: an empty value for them throws.
        c.*Field = v.isEmpty() ? QUrl() : parseUrl(name, v, false);
    };
}

// A page of the maker's that the user reads in the browser: never plain http, wherever it lies.
template <QUrl DeploymentConfig::*Field>
std::function<void(DeploymentConfig &, const QString &)> page(const char *name) {
    return [name](DeploymentConfig &c, const QString &v) {
        const QUrl url = parseUrl(name, v, false);
        // parseUrl also accepts http, so the stricter rule is applied to its result, before the
        // field is touched.
        if (url.scheme() != "https")
            throw ConfigError(std::string("setting ") + name + " must be https");
        c.*Field = url;
    };
}

template <QString DeploymentConfig::*Field>
std::function<void(DeploymentConfig &, const QString &)> text() {
    // Takes the text as it is: an empty value replaces the default too.
    return [](DeploymentConfig &c, const QString &v) { c.*Field = v; };
}

// A new setting needs a field, a default and an entry here. The key is written twice in entries
// that check their value, once for the lookup and once for the error messages, and nothing
// verifies that the two agree.
const std::vector<Setting> &settings() {
    // Built on the first call and then shared, so the iterators and references taken from it stay
    // valid.
    static const std::vector<Setting> table{
        {"backend_origin", "VANTREL_BACKEND_ORIGIN",
         origin<&DeploymentConfig::backendOrigin>("backend_origin")},
        {"identity_origin", "VANTREL_IDENTITY_ORIGIN",
         origin<&DeploymentConfig::identityOrigin>("identity_origin")},
        {"staging_backend_origin", "VANTREL_STAGING_BACKEND_ORIGIN",
         origin<&DeploymentConfig::stagingBackendOrigin>("staging_backend_origin")},
        {"client_id", "VANTREL_CLIENT_ID", text<&DeploymentConfig::clientId>()},
        {"audience", "VANTREL_AUDIENCE", text<&DeploymentConfig::audience>()},
        {"user_id_claim_namespace", "VANTREL_USER_ID_CLAIM_NAMESPACE",
         text<&DeploymentConfig::userIdClaimNamespace>()},
        {"onboarding_origin", "VANTREL_ONBOARDING_ORIGIN",
         origin<&DeploymentConfig::onboardingOrigin>("onboarding_origin")},
        {"profile_claim_origin", "VANTREL_PROFILE_CLAIM_ORIGIN",
         origin<&DeploymentConfig::profileClaimOrigin>("profile_claim_origin")},
        {"logs_endpoint", "VANTREL_LOGS_ENDPOINT",
         endpoint<&DeploymentConfig::logsEndpoint>("logs_endpoint")},
        {"rum_endpoint", "VANTREL_RUM_ENDPOINT", endpoint<&DeploymentConfig::rumEndpoint>("rum_endpoint")},
        {"crash_endpoint", "VANTREL_CRASH_ENDPOINT",
         endpoint<&DeploymentConfig::crashEndpoint>("crash_endpoint")},
        {"analytics_endpoint", "VANTREL_ANALYTICS_ENDPOINT",
         endpoint<&DeploymentConfig::analyticsEndpoint>("analytics_endpoint")},
        {"monitoring_client_token", "VANTREL_MONITORING_CLIENT_TOKEN",
         text<&DeploymentConfig::monitoringClientToken>()},
        {"rum_application_id", "VANTREL_RUM_APPLICATION_ID", text<&DeploymentConfig::rumApplicationId>()},
        {"analytics_project_token", "VANTREL_ANALYTICS_PROJECT_TOKEN",
         text<&DeploymentConfig::analyticsProjectToken>()},
        {"first_party_domain", "VANTREL_FIRST_PARTY_DOMAIN", text<&DeploymentConfig::firstPartyDomain>()},
        {"keychain_access_group", "VANTREL_KEYCHAIN_ACCESS_GROUP",
         text<&DeploymentConfig::keychainAccessGroup>()},
        {"legacy_keychain_access_group", "VANTREL_LEGACY_KEYCHAIN_ACCESS_GROUP",
         text<&DeploymentConfig::legacyKeychainAccessGroup>()},
        {"staff_email_domain", "VANTREL_STAFF_EMAIL_DOMAIN", text<&DeploymentConfig::staffEmailDomain>()},
        {"web_interface", "VANTREL_WEB_INTERFACE",
         endpoint<&DeploymentConfig::webInterface>("web_interface")},
        {"help_center_url", "VANTREL_HELP_CENTER_URL",
         page<&DeploymentConfig::helpCenterURL>("help_center_url")},
        {"terms_of_use_url", "VANTREL_TERMS_OF_USE_URL",
         page<&DeploymentConfig::termsOfUseURL>("terms_of_use_url")},
        {"privacy_policy_url", "VANTREL_PRIVACY_POLICY_URL",
         page<&DeploymentConfig::privacyPolicyURL>("privacy_policy_url")},
    };
    return table;
}

// Changes config in place, one key at a time; keys absent from the file keep their defaults.
void applyFile(DeploymentConfig &config, const QString &path) {
    QFile file(path);
    // A file that was named but cannot be read is an error, not a reason to carry on with the
    // defaults.
    if (!file.open(QIODevice::ReadOnly))
        throw ConfigError("cannot read the configuration file " + path.toStdString());
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    // Both tests are needed: "[]" parses without an error but is no object.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw ConfigError("the configuration file " + path.toStdString() + " is not a JSON object");
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        const auto setting = std::find_if(settings().begin(), settings().end(),
                                          [&](const Setting &s) { return it.key() == s.fileKey; });
        // A misspelt key stops the load here instead of silently leaving the default in force.
        if (setting == settings().end())
            throw ConfigError("unknown setting " + it.key().toStdString() + " in the configuration file");
        // toString() gives an empty string for a value of another type, so without this check
        // "logs_endpoint": null would quietly turn that endpoint off.
        if (!it.value().isString())
            throw ConfigError("setting " + it.key().toStdString() + " must be a string");
        setting->apply(config, it.value().toString());
    }
}

} // namespace

bool isSafeForCredentials(const QUrl &url) {
    if (!url.isValid() || url.host().isEmpty())
        return false;
    // With https the host does not matter; the loopback test below concerns plain http only.
    if (url.scheme() == u"https")
        return true;
    if (url.scheme() != u"http")
        return false;
    // QUrl writes every IPv4 and IPv6 address in one canonical form ("127.1" becomes "127.0.0.1").
    static const QRegularExpression ipv4Loopback(QStringLiteral(R"(\A127\.\d{1,3}\.\d{1,3}\.\d{1,3}\z)"));
    const QString host = url.host();
    return host == u"localhost" || host == u"::1" || ipv4Loopback.match(host).hasMatch();
}

DeploymentConfig DeploymentConfig::defaults() {
    const QString origin = QStringLiteral("http://127.0.0.1:%1").arg(defaultEmulatorPort);
    // These values are assigned directly and skip the table's checks, so an edit here must keep to
    // the rules by hand, such as https for an origin off this device.
    DeploymentConfig c;
    c.backendOrigin = QUrl(origin);
    c.identityOrigin = QUrl(origin);
    c.stagingBackendOrigin = QUrl(QStringLiteral("https://staging.tarvik.com"));
    c.clientId = QStringLiteral("VantrelLocalEmulatorClient000001");
    c.audience = origin + "/v1";
    c.userIdClaimNamespace = origin + "/auth";
    c.onboardingOrigin = QUrl(origin);
    c.profileClaimOrigin = QUrl(origin);
    c.logsEndpoint = QUrl(origin + "/intake/logs");
    c.rumEndpoint = QUrl(origin + "/intake/rum");
    c.crashEndpoint = QUrl(origin + "/intake/crash");
    c.analyticsEndpoint = QUrl(origin + "/intake/analytics");
    c.monitoringClientToken = QStringLiteral("pub0123456789abcdef0123456789abcdef");
    c.rumApplicationId = QStringLiteral("6f1c2a4e-8d3b-4c5a-9e7f-0a1b2c3d4e5f");
    c.analyticsProjectToken = QStringLiteral("0123456789abcdef0123456789abcdef");
    c.firstPartyDomain = QStringLiteral("tarvik.com");
    c.keychainAccessGroup = QStringLiteral("TARVIKTEAM.com.tarvik.shared");
    c.legacyKeychainAccessGroup = QStringLiteral("TARVIKTEAM.com.tarvik.legacy");
    c.staffEmailDomain = QStringLiteral("tarvik.com");
    c.webInterface = QUrl(origin + "/");
    c.helpCenterURL = QUrl(QStringLiteral("https://help.tarvik.com/en/collections/vantrel-desktop"));
    c.termsOfUseURL = QUrl(QStringLiteral("https://tarvik.com/policies/terms-of-use"));
    c.privacyPolicyURL = QUrl(QStringLiteral("https://tarvik.com/policies/privacy-policy"));
    return c;
}

DeploymentConfig DeploymentConfig::load(const QProcessEnvironment &environment) {
    DeploymentConfig config = defaults();
    // An empty VANTREL_CONFIG counts as unset.
    if (const QString file = environment.value("VANTREL_CONFIG"); !file.isEmpty())
        applyFile(config, file);
    for (const Setting &setting : settings())
        if (environment.contains(setting.variable))
            setting.apply(config, environment.value(setting.variable));
    return config;
}

} // namespace Platform
