/*
 * Runs one login from the browser page to checked credentials, and opens the logout page. A login
 * starts the loopback listener first, since its port is part of the authorize URL, then shows the
 * page and waits until the listener or the presenter wakes it. Both report through a shared
 * Outcome, which is read after the presenter has been told to stop. A received code is then
 * exchanged, and the id token checked before the credentials are returned.
 */
#include "Platform/Identity/WebAuth.h"

#include "Platform/Async/TaskHandle.h"
#include "Platform/Identity/IdentityError.h"
#include "Platform/Identity/LoopbackReceiver.h"
#include "Platform/Jwt/JwtClaims.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

namespace Platform {
namespace {

constexpr auto base64url = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

// 32 random bytes give the 43-character verifier RFC 7636 recommends, and unguessable state and nonce.
QString randomText() {
    // 32 bytes encode to 44 Base64 characters, the last being "="; dropping it leaves 43, none of
    // which needs escaping in a URL.
    QByteArray bytes(32, Qt::Uninitialized);
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    return QString::fromLatin1(bytes.toBase64(base64url));
}

// The authorize URL carries this hash; the verifier itself is held back until the code exchange,
// where the service can match the two. The verifier is plain ASCII, so toLatin1 loses nothing.
QString codeChallenge(const QString &verifier) {
    return QString::fromLatin1(
        QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256).toBase64(base64url));
}

// Whichever comes first: the callback, or the presenter's end (the user gave up, or no page).
struct Outcome {
    std::shared_ptr<Wakeup> wakeup = Wakeup::make();
    std::optional<QUrlQuery> callback;
    bool dismissed = false;
    bool presentationFailed = false;
};

QCoro::Task<void> present(std::shared_ptr<LoginPresenter> presenter, QUrl url, std::stop_token stop,
                          std::shared_ptr<Outcome> outcome) {
    try {
        co_await presenter->presentLogin(url, stop);
        outcome->dismissed = true;
    } catch (const CancelledError &) {
        // Cancellation means login() has already stopped waiting, so no flag is set and no wake is
        // needed.
        co_return;
    } catch (...) {
        outcome->presentationFailed = true;
    }
    outcome->wakeup->wake();
}

void checkIdToken(const QString &idToken, const AuthenticationClient &client, const QString &nonce,
                  const Clock &clock) {
    try {
        const JwtClaims claims = JwtClaims::decode(idToken);
        const auto expiry = claims.date(QStringLiteral("exp"));
        // A missing expiry fails like a past one, and an expiry equal to now is already too late:
        // there is no leeway.
        if (claims.string(QStringLiteral("iss")) != client.issuer() ||
            !claims.hasAudience(client.clientId()) || !expiry || *expiry <= clock.now() ||
            claims.string(QStringLiteral("nonce")) != nonce)
            throw IdentityError(IdentityError::Kind::invalidIdToken);
    } catch (const JwtError &) {
        throw IdentityError(IdentityError::Kind::invalidIdToken);
    }
}

QCoro::Task<IdentityCredentials> login(std::shared_ptr<AuthenticationClient> client,
                                       std::shared_ptr<LoginPresenter> presenter,
                                       std::shared_ptr<Clock> clock, WebAuthParameters parameters,
                                       std::stop_token stop) {
    const QString verifier = randomText();
    const QString state = randomText();
    const QString nonce = randomText();
    auto outcome = std::make_shared<Outcome>();
    LoopbackReceiver receiver(parameters.callbackPath, state, [outcome](const QUrlQuery &query) {
        outcome->callback = query;
        outcome->wakeup->wake();
    });
    const QUrl redirectUri = receiver.redirectUri();
    // Without a port the service has nowhere to redirect to, so the login ends before a page is
    // shown.
    if (!redirectUri.isValid())
        throw IdentityError(IdentityError::Kind::presentationFailed);

    const QUrl url =
        client->authorizeUrl({redirectUri, state, nonce, codeChallenge(verifier), parameters.connection,
                              parameters.scope, parameters.audience, parameters.extraParameters});
    {
        // Leaving this block tells the presenter the page is no longer needed.
        TaskHandle presenting = TaskHandle::start(
            [&](std::stop_token stop) { return present(presenter, url, std::move(stop), outcome); });
        try {
            co_await outcome->wakeup->wait(stop);
        } catch (const CancelledError &) {
            // The app gave the login up for the user (a newer login, or Cancel beside the page).
            throw IdentityError(IdentityError::Kind::userCancelled);
        }
    }

    // A callback wins over the flags: if the user closes the page just as the redirect arrives,
    // both may be set and the login still goes on.
    if (!outcome->callback) {
        throw IdentityError(outcome->dismissed ? IdentityError::Kind::userCancelled
                                               : IdentityError::Kind::presentationFailed);
    }
    const QUrlQuery &callback = *outcome->callback;
    if (callback.hasQueryItem(QStringLiteral("error")))
        throw IdentityError(IdentityError::Kind::authorizeFailed,
                            callback.queryItemValue(QStringLiteral("error"), QUrl::FullyDecoded));
    const QString code = callback.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
    if (code.isEmpty())
        throw IdentityError(IdentityError::Kind::authorizeFailed);
    // The redirect URI has to be the one sent in the authorize URL, as OAuth has the service
    // compare them.
    IdentityCredentials credentials = co_await client->exchangeCode(code, verifier, redirectUri);
    checkIdToken(credentials.idToken, *client, nonce, *clock);
    co_return credentials;
}

QCoro::Task<void> openLogout(std::shared_ptr<LoginPresenter> presenter, QUrl url) {
    // Whatever the presenter throws, cancellation included, reaches the caller as
    // presentationFailed.
    try {
        co_await presenter->openLogout(url);
    } catch (...) {
        throw IdentityError(IdentityError::Kind::presentationFailed);
    }
}

} // namespace

WebAuth::WebAuth(std::shared_ptr<AuthenticationClient> client, std::shared_ptr<LoginPresenter> presenter,
                 std::shared_ptr<Clock> clock)
    : client_(std::move(client))
    , presenter_(std::move(presenter))
    , clock_(std::move(clock)) {}

// Hands over copies of the shared pointers and no reference to this object, so a login under way
// doesn't depend on the WebAuth staying alive.
QCoro::Task<IdentityCredentials> WebAuth::start(WebAuthParameters parameters, std::stop_token stop) {
    return login(client_, presenter_, clock_, std::move(parameters), std::move(stop));
}

QCoro::Task<void> WebAuth::clearSession() {
    return openLogout(presenter_, client_->logoutUrl());
}

} // namespace Platform
