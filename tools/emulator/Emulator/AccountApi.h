#pragma once
// The account's side of the backend: models, the account check with its feature switches, data export,
// deactivation, the current user and transcription.
#include "Emulator/Controls.h"
#include "Emulator/ConversationStore.h"
#include "Emulator/IdentityService.h"
#include "Emulator/Router.h"

namespace Emulator {

class AccountApi {
public:
    // origin: this emulator's, on which the user's picture lies.
    AccountApi(Controls &controls, ConversationStore &store, IdentityService &identity, QUrl origin,
               std::function<void()> stateChanged);

    void addRoutes(Router &router, const QString &basePath);

private:
    ResponsePlan models() const;
    ResponsePlan accountCheck() const;
    ResponsePlan dataExport(const HttpRequest &request) const;
    ResponsePlan deactivate(const HttpRequest &request);
    ResponsePlan me() const;
    ResponsePlan transcribe(const HttpRequest &request) const;

    Controls &m_controls;
    ConversationStore &m_store;
    IdentityService &m_identity;
    QUrl m_origin;
    std::function<void()> m_stateChanged;
};

} // namespace Emulator
