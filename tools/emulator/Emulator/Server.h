#pragma once
// The local emulator of the backend API and the identity service, for tests and demos. It serves both
// on one 127.0.0.1 port from a thread of its own, so a test may block its main thread (QCoro::waitFor)
// while the emulator answers. Every method here may be called from any thread.
//
//     Emulator::Server server;                        // a free port
//     server.setFault("me", {.status = 500, .times = 1});
//     ... run the client against server.backendBaseUrl() ...
//     QCOMPARE(server.requests("me").size(), 2);
#include "Emulator/HttpRequest.h"
#include "Emulator/IdentityService.h"
#include "Emulator/Knobs.h"
#include "Emulator/Options.h"

#include <QJsonArray>
#include <QJsonObject>

#include <functional>
#include <memory>

namespace Emulator {

class ServerThread;

class Server {
public:
    explicit Server(Options options = {});
    // Stops serving, closes every connection (held responses included) and saves the state file.
    ~Server();
    Server(const Server &) = delete;
    Server &operator=(const Server &) = delete;

    bool isListening() const;
    QString errorString() const;
    quint16 port() const;
    // Origins, client id, audience and claim namespaces as the client must be configured.
    Deployment deployment() const;
    QUrl origin() const;         // http://127.0.0.1:<port>, backend host and identity service alike
    QUrl backendBaseUrl() const; // origin + "/backend-api"
    QUrl intakeUrl() const;      // origin + "/intake"

    // Knobs apply from the next request on.
    Knobs knobs() const;
    void updateKnobs(const std::function<void(Knobs &)> &change);
    void setFault(const QString &route, const Fault &fault);
    void clearFaults();
    void queueReply(const QString &markdown);
    // Returns the first problem of the scenario, or empty when it was applied.
    QString applyScenario(const QJsonObject &scenario);
    // Moves the emulator's clock forward, so tokens expire without waiting.
    void advanceClock(qint64 seconds);

    // Every request received, in order; by route name when one is given.
    QList<HttpRequest> requests() const;
    QList<HttpRequest> requests(const QString &route) const;
    void clearRequests();
    // Client connections open now; a held or paced stream that the client stops closes its own.
    int openConnections() const;
    // Records posted to "/intake/<kind>" (logs, rum, crash, analytics).
    QJsonArray telemetry(const QString &kind) const;

    // Tokens as a login would give them, for tests that start signed in.
    Credentials signIn(const QString &scope = IdentityService::defaultScope());
    QString seedConversation(const QString &title, const QStringList &prompts);
    // Conversations, installed plug-ins and refresh tokens, as the state file keeps them.
    QJsonObject state() const;

private:
    std::unique_ptr<ServerThread> m_thread;
};

} // namespace Emulator
