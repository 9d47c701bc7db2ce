/*
 * Builds an Auth0Auth session from test parts and keeps a shared pointer to the parts, so a test
 * can script or inspect them while the session uses them. Login and logout URLs pass through
 * ScriptedPresenter, log calls go to the recording logger, and analytics events go to the tracked
 * list. StateRecorder is separate: a test creates it on a publisher before making the calls whose
 * states it wants to see. The fixture's methods reduce the records to plain strings and bytes that
 * are easy to compare.
 */
#pragma once
// A signed-out identity-service session over an in-memory keychain, with its log records and
// analytics events kept for the test, and a presenter the test scripts.
#include "Auth/Auth0Auth.h"
#include "Auth/Constants.h"
#include "Logging/LogRecorder.h"
#include "Platform/Async/Wakeup.h"
#include "Platform/Storage/InMemorySecureStore.h"

#include <QObject>

#include <functional>
#include <memory>

namespace AuthTestSupport {

inline const QString deviceId = QStringLiteral("11111111-2222-3333-4444-555555555555");

// One analytics event as the session reported it. An event without properties is kept with an
// empty map.
struct Tracked {
    QString name;
    QVariantMap properties;
};

// The login page as a script: what the user (or the browser) does with each page.
class ScriptedPresenter final : public Platform::LoginPresenter {
public:
    // Given the login page's URL; ends the login the way the script says. Default: the user gives up.
    std::function<QCoro::Task<void>(QUrl url, std::stop_token stop)> onLogin;
    // Makes the task of openLogout end with an exception; the URL is recorded either way.
    bool logoutFails = false;
    QList<QUrl> loginPages;
    QList<QUrl> logoutPages;

    // Not a coroutine itself: it records the URL during the call and then hands on the task of the
    // script or the default. The page is therefore listed even when the script throws.
    QCoro::Task<void> presentLogin(QUrl url, std::stop_token stop) override {
        loginPages.append(url);
        if (onLogin)
            return onLogin(url, std::move(stop));
        return givenUp();
    }
    QCoro::Task<void> openLogout(QUrl url) override {
        logoutPages.append(url);
        return logoutFails ? failing() : givenUp();
    }

private:
    static QCoro::Task<void> givenUp() { co_return; }
    // The co_return that is never reached makes this a coroutine, so the exception is kept in the
    // task and thrown when it is awaited, not when the function is called.
    static QCoro::Task<void> failing() {
        throw std::runtime_error("no browser");
        co_return;
    }
};

// Every state a publisher delivers, in order.
class StateRecorder {
public:
    explicit StateRecorder(const Platform::Publisher<std::optional<Auth::AuthState>> &publisher)
        : subscription_(publisher.subscribe(
              &context_, [this](const std::optional<Auth::AuthState> &state) { states.append(state); })) {}
    QList<std::optional<Auth::AuthState>> states;

private:
    // Members are built in this order and destroyed in reverse. The list and the context thus
    // exist before the subscription can deliver and outlast it, which the callback's use of this
    // depends on.
    QObject context_;
    Platform::Subscription subscription_;
};

struct SessionFixture {
    std::shared_ptr<Platform::InMemorySecureStore> keychain =
        std::make_shared<Platform::InMemorySecureStore>();
    std::shared_ptr<ScriptedPresenter> presenter = std::make_shared<ScriptedPresenter>();
    std::shared_ptr<Platform::ManualClock> clock = std::make_shared<Platform::ManualClock>();
    std::shared_ptr<LoggingTestSupport::RecordingLogger> logger =
        std::make_shared<LoggingTestSupport::RecordingLogger>();
    // The track callback holds its own pointer to this list, so it can still append if the session
    // outlives the fixture.
    std::shared_ptr<QList<Tracked>> tracked = std::make_shared<QList<Tracked>>();
    std::shared_ptr<Auth::Auth0Auth> session;

    explicit SessionFixture(Platform::DeploymentConfig config) {
        Auth::Auth0Auth::Dependencies dependencies;
        dependencies.config = std::move(config);
        dependencies.deviceId = deviceId;
        dependencies.keychain = keychain;
        dependencies.presenter = presenter;
        dependencies.clock = clock;
        dependencies.log = Logging::Log(logger);
        dependencies.track = [list =
                                  tracked](const Analytics::AnalyticsEvent &event,
                                           const std::optional<Analytics::AnalyticsProperties> &properties) {
            list->append({event.name(), properties.value_or(QVariantMap())});
        };
        session = std::make_shared<Auth::Auth0Auth>(std::move(dependencies));
    }

    // The stored bytes as they are, or no value when nothing is saved, so tests can compare
    // records without knowing their format.
    std::optional<QByteArray> storedRecord() const {
        return keychain->item(QString::fromLatin1(Auth::Constants::keychainStorageKeyForUserAccessToken));
    }
    QStringList trackedNames() const {
        QStringList names;
        for (const Tracked &t : *tracked)
            names.append(t.name);
        return names;
    }
    // One line per call in the form level, space, message, for example "error Failed to clear
    // session on logout".
    QStringList logLines() const {
        QStringList lines;
        for (const auto &call : logger->calls())
            lines.append(call.level + u' ' + call.message);
        return lines;
    }
};

} // namespace AuthTestSupport
