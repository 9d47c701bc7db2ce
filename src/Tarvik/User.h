#pragma once
// The signed-in user as the backend's "/me" describes them. The name is split into a given and a
// family name only for display (initials); nothing else relies on that split.
#include "API/UserBodies.h"

#include <QUrl>

#include <optional>

namespace Tarvik {

struct User {
    std::optional<QString> id;
    std::optional<QString> auth0ID; // the identity service's user id, which is the backend's id
    std::optional<QString> givenName;
    std::optional<QString> familyName;
    std::optional<QUrl> pictureURL;
    std::optional<QString> email;

    // The first and last space-separated words of the name: one word fills both, none leaves both
    // absent. A picture that is not a valid URL gives none.
    static User from(const API::UserResponse &response);

    // The upper-cased first character of each name, else ":)".
    QString initials() const;
    // An address on the staff mail domain (the deployment's staffEmailDomain), compared exactly,
    // letter case included; an empty domain has no staff. Only decides what the screens offer: the
    // backend never takes the client's word for it.
    bool isEmployee(const QString &staffEmailDomain) const;

    bool operator==(const User &) const = default;
};

} // namespace Tarvik
