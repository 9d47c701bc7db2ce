#pragma once
// The real backend client over a scripted transport, for the domain service tests: what each service
// sends is read back from the transport, and its answers are scripted there.
#include "API/API.h"
#include "Platform/Config/DeploymentConfig.h"
#include "Support/FakeRequestMaker.h"
#include "Support/FakeTokenProvider.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace TarvikTest {

class ScriptedClient {
public:
    std::shared_ptr<TestSupport::FakeRequestMaker> transport =
        std::make_shared<TestSupport::FakeRequestMaker>();
    std::shared_ptr<TestSupport::FakeTokenProvider> tokens =
        std::make_shared<TestSupport::FakeTokenProvider>();
    std::shared_ptr<API::API> api;

    ScriptedClient() {
        Platform::DeploymentConfig deployment;
        deployment.backendOrigin = QUrl(QStringLiteral("https://backend.example"));
        api = std::make_shared<API::API>(transport, nullptr, tokens, std::nullopt, deployment,
                                         QStringLiteral("DEVICE-1"));
    }

    // The body of the request at index as a JSON object.
    QJsonObject sentBody(qsizetype index = 0) const {
        return QJsonDocument::fromJson(transport->requests.at(index).body).object();
    }
};

} // namespace TarvikTest
