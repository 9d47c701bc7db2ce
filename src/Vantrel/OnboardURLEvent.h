#pragma once
// The links that act on the onboarding screen (e-mail verification and the identity service's pages).
#include <QString>

namespace Vantrel {

enum class OnboardURLEvent { emailVerify, authSignOut, authExtCallback };

// The case's name, as log lines write an event.
inline QString caseName(OnboardURLEvent event) {
    switch (event) {
    case OnboardURLEvent::emailVerify:
        return QStringLiteral("emailVerify");
    case OnboardURLEvent::authSignOut:
        return QStringLiteral("authSignOut");
    case OnboardURLEvent::authExtCallback:
        return QStringLiteral("authExtCallback");
    }
    return {};
}

} // namespace Vantrel
