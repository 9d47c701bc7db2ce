#pragma once
// The login of a native app on the identity service (authorization code flow with PKCE, RFC 8252):
// the login page opens through the presenter, the service redirects to a loopback listener of ours,
// and the code is exchanged for credentials. A fresh verifier, state and nonce per login; the
// callback must carry the state, the id token the nonce, our client as audience, the service as
// issuer and a future expiry. Main thread.
#include "Platform/Async/Clock.h"
#include "Platform/Identity/AuthenticationClient.h"
#include "Platform/Identity/LoginPresenter.h"

#include <memory>
#include <stop_token>

namespace Platform {

struct WebAuthParameters {
    QString connection; // empty: the service's own choice page
    QString scope;
    QString audience;
    QMap<QString, QString> extraParameters;
    // Path of the loopback callback, as in "/ios/<bundle id>/callback".
    QString callbackPath;
};

class WebAuth {
public:
    WebAuth(std::shared_ptr<AuthenticationClient> client, std::shared_ptr<LoginPresenter> presenter,
            std::shared_ptr<Clock> clock);

    // The credentials of a completed login. Throws IdentityError: userCancelled when the user gave up,
    // authorizeFailed for an error on the callback, invalidIdToken, presentationFailed, and the code
    // exchange's errors. A stop request while the page is open ends the login as userCancelled.
    QCoro::Task<IdentityCredentials> start(WebAuthParameters parameters, std::stop_token stop = {});
    // Ends the service's own session by opening its logout page. Throws IdentityError
    // (presentationFailed) when the page could not be opened.
    QCoro::Task<void> clearSession();

private:
    std::shared_ptr<AuthenticationClient> client_;
    std::shared_ptr<LoginPresenter> presenter_;
    std::shared_ptr<Clock> clock_;
};

} // namespace Platform
