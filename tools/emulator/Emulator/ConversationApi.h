#pragma once
// The conversation endpoints of the backend: the list, one conversation, the streamed reply, titles,
// retitling and hiding, feedback, moderation and suggestions.
#include "Emulator/Controls.h"
#include "Emulator/ConversationStore.h"
#include "Emulator/Router.h"

namespace Emulator {

class ConversationApi {
public:
    ConversationApi(Controls &controls, ConversationStore &store, std::function<void()> stateChanged);

    void addRoutes(Router &router, const QString &basePath);
    // A conversation with one generated reply per prompt, as if streamed earlier; returns its id.
    QString seed(const QString &title, const QStringList &prompts);

private:
    ResponsePlan list(const HttpRequest &request);
    ResponsePlan hideAll(const HttpRequest &request);
    ResponsePlan stream(const HttpRequest &request);
    ResponsePlan conversation(const RouteMatch &match);
    ResponsePlan update(const HttpRequest &request, const RouteMatch &match);
    ResponsePlan generateTitle(const HttpRequest &request, const RouteMatch &match);
    ResponsePlan feedback(const HttpRequest &request);
    ResponsePlan moderation(const HttpRequest &request);
    ResponsePlan suggestions(const HttpRequest &request, const RouteMatch &match);

    Controls &m_controls;
    ConversationStore &m_store;
    std::function<void()> m_stateChanged;
};

} // namespace Emulator
