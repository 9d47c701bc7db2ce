#include "Auth/LoginConnection.h"

#include <array>

namespace Auth {
namespace {

struct Entry {
    LoginConnection connection;
    const char *raw;
    const char *identityConnection; // null: none
};

constexpr std::array entries{
    Entry{LoginConnection::apple, "apple", "apple"},
    Entry{LoginConnection::google, "google", "google-oauth2"},
    Entry{LoginConnection::microsoft, "microsoft", "windowslive"},
    Entry{LoginConnection::auth0, "auth0", "Username-Password-Authentication"},
    Entry{LoginConnection::accountCreation, "accountCreation", "Username-Password-Authentication"},
    Entry{LoginConnection::all, "all", nullptr},
};

const Entry &entry(LoginConnection connection) {
    return entries[std::size_t(connection)];
}

} // namespace

QString rawValue(LoginConnection connection) {
    return QString::fromLatin1(entry(connection).raw);
}

std::optional<QString> identityConnection(LoginConnection connection) {
    const char *name = entry(connection).identityConnection;
    return name ? std::optional(QString::fromLatin1(name)) : std::nullopt;
}

} // namespace Auth
