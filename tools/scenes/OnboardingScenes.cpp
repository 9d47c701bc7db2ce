/*
 * Builds onboarding view models whose state follows from the token alone. Each scene method picks
 * a token with an unverified address, one with a verified address, or none; make wraps it in a
 * session that keeps publishing that one state and resolves the model from a container of quiet
 * services. The token's profile claim and the configured claim names are built from the same
 * origin and have to agree.
 */
#include "OnboardingScenes.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Used both for the claim key in the token and for the page and claim names in the configuration;
// changing it here keeps them in step.
const QString sceneOrigin = QStringLiteral("https://vantrel.example");

// Holds its one state; renewals and logouts change nothing.
class StillSession final : public Auth::AuthType {
public:
    // No token becomes the explicit noToken state rather than an empty optional, so a subscriber
    // is told that there is none.
    explicit StillSession(std::optional<QString> token)
        : state_(token ? Auth::AuthState::token(*token) : Auth::AuthState::noToken()) {}

    Platform::Publisher<std::optional<Auth::AuthState>> authStatePublisher() const override {
        return state_.publisher();
    }
    QCoro::Task<void> setRefreshToken(QString) override { co_return; }
    QCoro::Task<std::optional<QString>> refreshToken() override { co_return std::nullopt; }
    QCoro::Task<QString> token() override { co_return QString(); }
    QCoro::Task<QString> login(Auth::LoginConnection, std::stop_token) override { co_return QString(); }
    QCoro::Task<void> logout() override { co_return; }
    QCoro::Task<void> reset() override { co_return; }
    QCoro::Task<void> forceRenewCredentials() override { co_return; }

private:
    Platform::Published<std::optional<Auth::AuthState>> state_;
};

// An unsigned token whose profile claim holds the address and whether it is verified.
QString profileToken(bool verified) {
    const QJsonObject claims{
        {QStringLiteral("sub"), QStringLiteral("scene|1")},
        {sceneOrigin + "/profile",
         QJsonObject{{QStringLiteral("email"), QStringLiteral("ada.lindqvist@example.org")},
                     {QStringLiteral("email_verified"), verified}}}};
    // Token parts use the URL-safe Base64 alphabet without padding, as JSON Web Tokens require;
    // the dots between the parts are added outside this helper.
    const auto part = [](const QByteArray &bytes) {
        return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    };
    return QString::fromLatin1(part(R"({"alg":"none"})") + '.' +
                               part(QJsonDocument(claims).toJson(QJsonDocument::Compact)) + '.' +
                               part("none"));
}

} // namespace

OnboardingScenes::OnboardingScenes() = default;

Vantrel::OnboardingViewModel *OnboardingScenes::make(std::optional<QString> token) {
    Platform::Container services;
    services.override(Auth::authKey, std::make_shared<Auth::Auth>(std::make_shared<StillSession>(token)));
    // The presenter is a null pointer registered on purpose, so the verified scene has nothing to
    // open its page with and the screen itself stays in view.
    services.override(Vantrel::webPagePresenterKey, std::shared_ptr<Platform::WebPagePresenter>());
    services.override(Vantrel::onboardingConfigKey,
                      std::make_shared<Vantrel::OnboardingConfig>(Vantrel::OnboardingConfig{
                          .page = QUrl(sceneOrigin + "/signup_ext?app=ioschat"),
                          .claims = {sceneOrigin + "/auth", sceneOrigin + "/profile"}}));
    services.override(Vantrel::trackerKey,
                      std::make_shared<Vantrel::Tracker>([](const auto &, const auto &) {}));
    services.override(Vantrel::logKey, std::make_shared<Logging::Log>(Logging::Log::main()));
    // The model is a child of this object, which deletes it, and having a parent also keeps the
    // QML engine from taking ownership.
    return new Vantrel::OnboardingViewModel(Vantrel::OnboardingViewModel::Dependencies::resolve(services),
                                            this);
}

Vantrel::OnboardingViewModel *OnboardingScenes::waiting() {
    return make(profileToken(false));
}

Vantrel::OnboardingViewModel *OnboardingScenes::verified() {
    return make(profileToken(true));
}

Vantrel::OnboardingViewModel *OnboardingScenes::failed() {
    return make(std::nullopt);
}
