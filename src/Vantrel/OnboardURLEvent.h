#pragma once
// The links that act on the onboarding screen (e-mail verification and the identity service's pages).

namespace Vantrel {

enum class OnboardURLEvent { emailVerify, authSignOut, authExtCallback };

} // namespace Vantrel
