/*
 * Turns an access token into one onboarding state through a chain of early returns, keeping
 * nothing between calls. The error returns share one message, so a caller cannot tell a missing
 * token from one it could not use.
 */
#include "Vantrel/UI/Onboarding/OnboardState.h"

#include "Platform/Jwt/JwtClaims.h"
#include "Tarvik/Utilities.h"

namespace Vantrel {

OnboardState onboardState(const std::optional<QString> &token, const OnboardClaimNames &names) {
    if (!token)
        return OnboardState::error(onboardErrorMessage);
    // Declared outside the try block so that the decoded claims outlive it.
    std::optional<Platform::JwtClaims> claims;
    try {
        claims = Platform::JwtClaims::decode(*token);
    } catch (const Platform::JwtError &) {
        return OnboardState::error(onboardErrorMessage);
    }
    if (Tarvik::userId(*claims, names.userIdNamespace))
        return OnboardState::error(onboardErrorMessage);
    const QJsonValue profile = claims->claim(names.profile);
    if (!profile.isObject())
        return OnboardState::error(onboardErrorMessage);
    const QJsonObject fields = profile.toObject();
    // A string "true" or a number 1 fails this test and falls through to the e-mail rule, so the
    // account still waits.
    if (const QJsonValue verified = fields.value(QStringLiteral("email_verified"));
        verified.isBool() && verified.toBool())
        return OnboardState::onboardWebview();
    if (const QJsonValue email = fields.value(QStringLiteral("email")); email.isString())
        return OnboardState::waitingForEmailVerification(email.toString());
    return OnboardState::genericWaitingForEmailVerification();
}

} // namespace Vantrel
