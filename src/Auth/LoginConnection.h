#pragma once
// The sign-in choices of the login screens and what each asks of the identity service.
#include <QMetaType>
#include <QString>

#include <optional>

namespace Auth {

enum class LoginConnection { apple, google, microsoft, auth0, accountCreation, all };

// "apple", "google", "microsoft", "auth0", "accountCreation", "all".
QString rawValue(LoginConnection connection);
// The identity service's connection name; nothing for `all` (the service's own choice page).
std::optional<QString> identityConnection(LoginConnection connection);

} // namespace Auth

Q_DECLARE_METATYPE(Auth::LoginConnection)
