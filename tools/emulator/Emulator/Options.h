#pragma once
// How a server is set up when it starts. Empty texts mean "derive from the real origin".
#include "Emulator/Deployment.h"
#include "Emulator/Knobs.h"

namespace Emulator {

struct Options {
    quint16 port = 0; // 0: a free port
    QString apiBasePath = QStringLiteral("/backend-api");
    QString clientId = QStringLiteral("VantrelLocalEmulatorClient000001");
    QString audience;       // default <origin>/v1
    QString claimNamespace; // default <origin>/auth
    QString statePath;      // JSON file kept across runs; empty: memory only
    Knobs knobs;            // starting values

    Deployment deployment(quint16 actualPort) const {
        Deployment deployment;
        deployment.origin = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(actualPort));
        deployment.apiBasePath = apiBasePath;
        deployment.clientId = clientId;
        deployment.audience =
            audience.isEmpty() ? deployment.origin.toString() + QStringLiteral("/v1") : audience;
        deployment.claimNamespace = claimNamespace.isEmpty()
                                        ? deployment.origin.toString() + QStringLiteral("/auth")
                                        : claimNamespace;
        return deployment;
    }
};

} // namespace Emulator
