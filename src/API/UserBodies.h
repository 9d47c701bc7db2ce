#pragma once
// The body of the current user.
#include "Platform/Json/JsonDecoder.h"

namespace API {

struct UserResponse {
    QString id;
    QString email;
    QString name;
    std::optional<QString> picture; // an address as text; the consumer makes it a URL
    qint64 created = 0;
    bool operator==(const UserResponse &) const = default;
};

API_DECLARE_JSON_DECODER(UserResponse)

} // namespace API
