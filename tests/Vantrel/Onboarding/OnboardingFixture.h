#pragma once
// An onboarding screen's model, in the tests' world, over a session the test drives: it publishes
// the tokens the test makes, renews as scripted, and counts renewals and logouts; the page goes to a
// recording presenter, product events and log lines to lists. Main thread.
#include "Auth/Auth.h"
#include "Auth/AuthError.h"
#include "Support/RecordingLogger.h"
#include "Support/RecordingWebPagePresenter.h"
#include "Support/TestWorld.h"
#include "Vantrel/UI/Onboarding/OnboardingViewModel.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <memory>

namespace OnboardingTestSupport {

inline const QString userIdClaim = QStringLiteral("https://vantrel.example/auth");
inline const QString profileClaim = QStringLiteral("https://vantrel.example/profile");
inline const QUrl onboardingPage(QStringLiteral("https://vantrel.example/signup_ext?app=ioschat"));

// An unsigned token with these claims.
inline QString tokenWith(const QJsonObject &claims) {
    const auto part = [](const QByteArray &bytes) {
        return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    };
    return QString::fromLatin1(part(R"({"alg":"none"})") + '.' +
                               part(QJsonDocument(claims).toJson(QJsonDocument::Compact)) + '.' +
                               part("none"));
}
// A token whose profile claim is profile (and no user id).
inline QString tokenWithProfile(const QJsonObject &profile) {
    return tokenWith({{QStringLiteral("sub"), QStringLiteral("emulator|1")}, {profileClaim, profile}});
}
inline QString unverifiedToken(const QString &email) {
    return tokenWithProfile({{QStringLiteral("email"), email}, {QStringLiteral("email_verified"), false}});
}
inline QString verifiedToken(const QString &email = QStringLiteral("ada@example.org")) {
    return tokenWithProfile({{QStringLiteral("email"), email}, {QStringLiteral("email_verified"), true}});
}
inline QString userToken() {
    return tokenWith({{userIdClaim, QJsonObject{{QStringLiteral("user_id"), QStringLiteral("user-1")}}},
                      {profileClaim, QJsonObject{{QStringLiteral("email_verified"), true}}}});
}

class OnboardingSession final : public Auth::AuthType {
public:
    Platform::Published<std::optional<Auth::AuthState>> state{std::nullopt};
    int renewals = 0;
    int logouts = 0;
    // The next renewals fail with the session's error.
    bool renewalFails = false;
    // Published by a successful renewal, when set.
    std::optional<QString> renewedToken;
    // Where the calls are written as "logout" and "renew", when set.
    std::shared_ptr<QStringList> steps;

    void publish(const QString &token) { state.set(Auth::AuthState::token(token)); }

    Platform::Publisher<std::optional<Auth::AuthState>> authStatePublisher() const override {
        return state.publisher();
    }
    QCoro::Task<void> setRefreshToken(QString) override { co_return; }
    QCoro::Task<std::optional<QString>> refreshToken() override { co_return std::nullopt; }
    QCoro::Task<QString> token() override { co_return QString(); }
    QCoro::Task<QString> login(Auth::LoginConnection, std::stop_token) override { co_return QString(); }
    QCoro::Task<void> logout() override {
        ++logouts;
        if (steps)
            steps->append(QStringLiteral("logout"));
        state.set(Auth::AuthState::noToken());
        co_return;
    }
    QCoro::Task<void> reset() override { co_return; }
    QCoro::Task<void> forceRenewCredentials() override {
        ++renewals;
        if (steps)
            steps->append(QStringLiteral("renew"));
        if (renewalFails)
            throw Auth::AuthError(Auth::AuthError::Kind::noValidCredentialsFound);
        if (renewedToken)
            publish(*renewedToken);
        co_return;
    }
};

struct OnboardingFixture {
    std::shared_ptr<OnboardingSession> session = std::make_shared<OnboardingSession>();
    std::shared_ptr<TestSupport::RecordingWebPagePresenter> pages =
        std::make_shared<TestSupport::RecordingWebPagePresenter>();
    std::shared_ptr<TestSupport::RecordingLogger> logger = std::make_shared<TestSupport::RecordingLogger>();
    // Product events and the session's calls, in the order they happened.
    std::shared_ptr<QStringList> steps = std::make_shared<QStringList>();
    // The app's services over stand-ins; the test overrides what it drives or watches.
    TestSupport::TestWorld world;
    Platform::Container &container = world.container;

    OnboardingFixture() {
        session->steps = steps;
        container.override(Auth::authKey, std::make_shared<Auth::Auth>(session));
        container.override(Vantrel::webPagePresenterKey, pages);
        container.override(Vantrel::onboardingConfigKey,
                           std::make_shared<Vantrel::OnboardingConfig>(Vantrel::OnboardingConfig{
                               .page = onboardingPage, .claims = {userIdClaim, profileClaim}}));
        container.override(Vantrel::trackerKey, std::make_shared<Vantrel::Tracker>(
                                                    [steps = steps](const auto &event, const auto &) {
                                                        steps->append(event.name());
                                                    }));
        container.override(Vantrel::logKey, std::make_shared<Logging::Log>(logger));
    }

    std::unique_ptr<Vantrel::OnboardingViewModel> make() {
        return std::make_unique<Vantrel::OnboardingViewModel>(
            Vantrel::OnboardingViewModel::Dependencies::resolve(container));
    }
};

} // namespace OnboardingTestSupport

Q_DECLARE_METATYPE(std::optional<QString>)
