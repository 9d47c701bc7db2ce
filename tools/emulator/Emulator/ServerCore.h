/*
 * Ties one listening socket, one route table and the services that fill it to a shared
 * conversation store. A request passes through handle(), where a fault may answer it before
 * refuse() checks the token and the client headers and the route's handler runs. Services report
 * changes through stateChanged(), which starts a single-shot timer, so that saveState() writes a
 * burst of them once.
 */
#pragma once
// The emulator proper, living on the server thread: accepts connections on 127.0.0.1, routes each
// request, records it, applies the knobs and faults, and keeps the per-run state (optionally in a file).
#include "Emulator/AccountApi.h"
#include "Emulator/Controls.h"
#include "Emulator/ConversationApi.h"
#include "Emulator/ConversationStore.h"
#include "Emulator/IdentityService.h"
#include "Emulator/OnboardingPages.h"
#include "Emulator/Options.h"
#include "Emulator/PluginApi.h"
#include "Emulator/PublicApi.h"
#include "Emulator/Router.h"

#include <QTcpServer>
#include <QTimer>

#include <memory>

namespace Emulator {

class ServerCore : public QObject {
    Q_OBJECT
public:
    ServerCore(const Options &options, Controls &controls);
    ~ServerCore() override;

    bool isListening() const { return m_server.isListening(); }
    QString errorString() const { return m_error; }
    const Deployment &deployment() const { return m_deployment; }

    QString seedConversation(const QString &title, const QStringList &prompts);
    Credentials signIn(const QString &scope);
    QJsonObject state() const;

private:
    ResponsePlan handle(HttpRequest &request);
    std::optional<ResponsePlan> refuse(const Route &route, const HttpRequest &request) const;
    void stateChanged();
    void loadState();
    void saveState();

    Controls &m_controls;
    QString m_statePath;
    QTcpServer m_server;
    QString m_error;
    Deployment m_deployment;
    Router m_router;
    ConversationStore m_store;
    // The services stay null when listening fails, because the constructor returns before it
    // creates them. Check isListening() before calling seedConversation(), signIn() or state(),
    // which use them without a test.
    std::unique_ptr<IdentityService> m_identity;
    std::unique_ptr<ConversationApi> m_conversations;
    std::unique_ptr<AccountApi> m_account;
    std::unique_ptr<PluginApi> m_plugins;
    std::unique_ptr<PublicApi> m_public;
    std::unique_ptr<OnboardingPages> m_onboarding;
    QTimer m_saveTimer;
};

} // namespace Emulator
