#pragma once
// The service's onboarding pages, as the app's in-app browser shows them: the sign-up form of an
// account whose token names no user yet, which assigns the user id and sends the browser back to the
// app through the app's own scheme; the page behind the verification e-mail's link, which marks the
// address verified and links back to the app; and, on the sign-up page, the sign-out link and links an
// in-app browser must not follow (a local file, a script, another app's scheme, two popups, a
// download), and a frame and an image of the app's scheme. Plain HTML without scripts of their own.
#include "Emulator/Controls.h"
#include "Emulator/Router.h"

namespace Emulator {

class OnboardingPages {
public:
    // The app's own scheme, which the links back into the app use.
    static constexpr const char *appScheme = "vantrel";

    explicit OnboardingPages(Controls &controls);

    void addRoutes(Router &router);

private:
    ResponsePlan signUpPage() const;
    ResponsePlan signUp();
    ResponsePlan verifyEmail();
    static ResponsePlan download();

    Controls &m_controls;
};

} // namespace Emulator
