#pragma once
// The session state: signed in with an access token, or not. Its description and debug output
// never show the token.
#include <QDebug>
#include <QString>

#include <optional>

namespace Auth {

class AuthState {
public:
    static AuthState token(QString accessToken) { return AuthState(std::move(accessToken)); }
    static AuthState noToken() { return AuthState(std::nullopt); }

    bool isLoggedIn() const { return token_.has_value(); }
    // The access token of a signed-in state.
    const std::optional<QString> &token() const { return token_; }

    // "token(<redacted>)" or "noToken".
    QString description() const;

    bool operator==(const AuthState &) const = default;

private:
    explicit AuthState(std::optional<QString> token)
        : token_(std::move(token)) {}
    std::optional<QString> token_;
};

QDebug operator<<(QDebug debug, const AuthState &state);

} // namespace Auth
