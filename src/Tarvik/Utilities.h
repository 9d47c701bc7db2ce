#pragma once
// Small helpers of the conversation domain that other modules use as well.
#include "Platform/Jwt/JwtClaims.h"

#include <QString>

#include <optional>

namespace Tarvik {

// The account's user id from the identity token: the member "user_id" of the claim named
// authNamespace, when that claim is an object and the member a string; nothing otherwise.
std::optional<QString> userId(const Platform::JwtClaims &claims, const QString &authNamespace);

// A duration as the recording time shows it, from its first "0:00": "m:ss" below an hour, "h:mm:ss"
// from an hour on, every field after the first zero-filled. Fractions of a second are dropped;
// negative or non-finite values show 0.
QString asTimestamp(double seconds);

} // namespace Tarvik
