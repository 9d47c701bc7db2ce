#pragma once
// Where an account that has signed in but names no user yet stands, read from its access token:
// waiting for the address to be verified (with the address when the token gives it), verified and
// sent to the onboarding page, or a token that cannot drive onboarding at all. Any thread.
#include <QString>

#include <optional>

namespace Vantrel {

struct OnboardState {
    enum class Case {
        waitingForEmailVerification,
        error,
        genericWaitingForEmailVerification,
        onboardWebview
    };

    Case kind = Case::genericWaitingForEmailVerification;
    // The address (waitingForEmailVerification) or the message shown as the title (error).
    QString text;

    static OnboardState waitingForEmailVerification(QString email) {
        return {Case::waitingForEmailVerification, std::move(email)};
    }
    static OnboardState error(QString message) { return {Case::error, std::move(message)}; }
    static OnboardState genericWaitingForEmailVerification() { return {}; }
    static OnboardState onboardWebview() { return {Case::onboardWebview, {}}; }

    bool operator==(const OnboardState &) const = default;
};

// The names of the token's claims that onboarding reads.
struct OnboardClaimNames {
    // The claim holding {"user_id": ...}: a token naming a user is past onboarding.
    QString userIdNamespace;
    // The claim holding {"email", "email_verified"}.
    QString profile;
};

inline const QString onboardErrorMessage = QStringLiteral("Something went wrong. Please restart the app.");

// The state of an access token, first rule that decides winning: no token, a token that does not
// decode, one that names a user or one without a profile object is the error state; "email_verified"
// counts only as the Boolean true; an "email" counts only as a string.
OnboardState onboardState(const std::optional<QString> &token, const OnboardClaimNames &names);

} // namespace Vantrel
