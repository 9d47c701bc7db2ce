#pragma once
// The real client and transport against an in-process emulator, for the endpoint tests, and the
// small helpers those tests share to look at failures.
#include "API/API.h"
#include "API/RequestMaker.h"
#include "API/TransportError.h"
#include "Emulator/Server.h"
#include "Platform/Config/DeploymentConfig.h"
#include "Settings/UserDefaultsSettings.h"
#include "Support/Await.h"
#include "Support/Errors.h"
#include "Support/FakeTokenProvider.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QTemporaryDir>

namespace APITestSupport {

using TestSupport::failureOf;

using TestSupport::as;

// A fault set up field by field (designated initialisers would leave the others uninitialised in
// the compiler's eyes).
template <typename Change>
Emulator::Fault fault(Change change) {
    Emulator::Fault value;
    change(value);
    return value;
}

// Start in a test's init(), stop in its cleanup(): no network manager may outlive a test.
class EmulatorClient {
public:
    std::unique_ptr<Emulator::Server> server;
    std::shared_ptr<Settings::UserDefaultsSettings> settings;
    std::shared_ptr<QNetworkAccessManager> manager;
    std::shared_ptr<TestSupport::FakeTokenProvider> tokens;

    void start(Emulator::Options options = {}) {
        server = std::make_unique<Emulator::Server>(std::move(options));
        auto suite = std::make_shared<Platform::KeyValueStore>(QStringLiteral("standard"), dir_.path());
        suite->removeAll();
        settings = std::make_shared<Settings::UserDefaultsSettings>(suite, settingsClock_);
        manager = API::makeNetworkAccessManager();
        tokens = std::make_shared<TestSupport::FakeTokenProvider>();
        tokens->value = server->signIn().accessToken;
    }
    void stop() {
        manager.reset();
        server.reset();
    }

    // The staging backend is the same emulator under another host name, so a request that followed
    // the staff override shows it in its Host header.
    QUrl stagingOrigin() const { return QUrl(QStringLiteral("http://localhost:%1").arg(server->port())); }
    QUrl stagingBase() const { return API::API::appendingPath(stagingOrigin(), {"backend-api"}); }

    // The client's base is the emulator's API unless a staff override is set in settings first.
    std::unique_ptr<API::API> client(API::ClientOptions options = {}) const {
        Platform::DeploymentConfig deployment;
        deployment.backendOrigin = server->origin();
        deployment.stagingBackendOrigin = stagingOrigin();
        return std::make_unique<API::API>(
            std::make_shared<API::RequestMaker>(manager), std::make_shared<API::StreamOpener>(manager),
            tokens, settings->customBaseURL(), deployment, QStringLiteral("DEVICE-1"), options);
    }

    // The one request the emulator received on route; an empty one when there were none or several,
    // so every check on it fails.
    Emulator::HttpRequest only(const QString &route) const {
        const auto all = server->requests(route);
        return all.size() == 1 ? all.first() : Emulator::HttpRequest{};
    }

private:
    QTemporaryDir dir_;
    Platform::ManualClock settingsClock_;
};

// The JSON object of a request body.
inline QJsonObject bodyObject(const Emulator::HttpRequest &request) {
    return QJsonDocument::fromJson(request.body).object();
}

} // namespace APITestSupport
