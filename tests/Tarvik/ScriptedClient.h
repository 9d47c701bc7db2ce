#pragma once
// The real backend client over a scripted transport, for the domain service tests: what each service
// sends is read back from the transport, and its answers are scripted there.
#include "API/API.h"
#include "API/FakeTransport.h"
#include "Platform/Config/DeploymentConfig.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace TarvikTest {

class ScriptedClient {
public:
    std::shared_ptr<APITestSupport::FakeRequestMaker> transport =
        std::make_shared<APITestSupport::FakeRequestMaker>();
    std::shared_ptr<APITestSupport::FakeTokenProvider> tokens =
        std::make_shared<APITestSupport::FakeTokenProvider>();
    std::shared_ptr<API::API> api;

    // Over the scripted transport, or over another one given here.
    explicit ScriptedClient(std::shared_ptr<API::RequestMakerType> otherTransport = nullptr) {
        Platform::DeploymentConfig deployment;
        deployment.backendOrigin = QUrl(QStringLiteral("https://backend.example"));
        api = std::make_shared<API::API>(otherTransport ? otherTransport : transport, nullptr, tokens,
                                         std::nullopt, deployment, QStringLiteral("DEVICE-1"));
    }

    // The body of the request at index as a JSON object.
    QJsonObject sentBody(qsizetype index = 0) const {
        return QJsonDocument::fromJson(transport->requests.at(index).body).object();
    }
};

} // namespace TarvikTest
