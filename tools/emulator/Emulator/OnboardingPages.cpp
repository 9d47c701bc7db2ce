#include "Emulator/OnboardingPages.h"

namespace Emulator {
namespace {

ResponsePlan html(const QByteArray &title, const QByteArray &body) {
    const QByteArray page = "<!doctype html><html><head><meta charset=\"utf-8\">"
                            "<meta name=\"viewport\" content=\"width=device-width\"><title>" +
                            title +
                            "</title><style>body{font:16px sans-serif;margin:24px}a,button{display:block;"
                            "margin:12px 0}</style></head><body><h1>" +
                            title + "</h1>" + body + "</body></html>";
    return ResponsePlan::bytes(200, page, "text/html; charset=utf-8");
}

QByteArray appLink(const char *path) {
    return QByteArray(OnboardingPages::appScheme) + "://app/" + path;
}

} // namespace

OnboardingPages::OnboardingPages(Controls &controls)
    : m_controls(controls) {}

void OnboardingPages::addRoutes(Router &router) {
    router.add(QStringLiteral("signUpPage"), "GET", QStringLiteral("/signup_ext"), Access::Open,
               Service::Identity, [this](const HttpRequest &, const RouteMatch &) { return signUpPage(); });
    router.add(QStringLiteral("signUp"), "POST", QStringLiteral("/signup_ext"), Access::Open,
               Service::Identity, [this](const HttpRequest &, const RouteMatch &) { return signUp(); });
    router.add(QStringLiteral("signUpDownload"), "GET", QStringLiteral("/signup_ext/terms.pdf"), Access::Open,
               Service::Identity, [](const HttpRequest &, const RouteMatch &) { return download(); });
    router.add(QStringLiteral("verifyEmail"), "GET", QStringLiteral("/verify_email"), Access::Open,
               Service::Identity, [this](const HttpRequest &, const RouteMatch &) { return verifyEmail(); });
}

// Each link has an id, so that a test can follow it by name.
ResponsePlan OnboardingPages::signUpPage() const {
    return html("Finish signing up",
                "<form method=\"post\" action=\"/signup_ext\"><button id=\"create\" type=\"submit\">"
                "Create my account</button></form>"
                "<a id=\"signOut\" href=\"" +
                    appLink("logout") +
                    "\">Sign out</a>"
                    "<a id=\"localFile\" href=\"file:///etc/hostname\">A local file</a>"
                    // void: a script link's string result would replace the page.
                    "<a id=\"script\" href=\"javascript:void(location.href='file:///etc/hostname')\">"
                    "A script</a>"
                    "<a id=\"otherScheme\" href=\"othercorp-app://open\">Another app</a>"
                    "<a id=\"httpsPopup\" href=\"https://example.org/terms\" target=\"_blank\">Terms</a>"
                    "<a id=\"httpPopup\" href=\"http://example.org/terms\" target=\"_blank\">Terms (http)</a>"
                    "<a id=\"download\" href=\"/signup_ext/terms.pdf\">Download the terms</a>"
                    // Loaded with the page, no navigation of it: neither may reach the app.
                    "<iframe id=\"frame\" src=\"" +
                    appLink("logout") + "\" width=\"1\" height=\"1\"></iframe><img src=\"" +
                    appLink("ext_callback") + "\" alt=\"\">");
}

// The account is made: from now on the tokens name its user, and the browser goes back to the app.
ResponsePlan OnboardingPages::signUp() {
    m_controls.updateKnobs([](Knobs &knobs) { knobs.identity.includeUserIdClaim = true; });
    ResponsePlan plan = ResponsePlan::empty(303);
    plan.setHeader("Location", appLink("ext_callback"));
    return plan;
}

// The verification e-mail's link: the address is verified, and the page offers the way back.
ResponsePlan OnboardingPages::verifyEmail() {
    m_controls.updateKnobs([](Knobs &knobs) { knobs.identity.emailVerified = true; });
    return html("Address verified",
                "<a id=\"backToApp\" href=\"" + appLink("auth/email_verification") + "\">Open Vantrel</a>");
}

ResponsePlan OnboardingPages::download() {
    ResponsePlan plan = ResponsePlan::bytes(200, "%PDF-1.4\n%terms\n", "application/pdf");
    plan.setHeader("Content-Disposition", "attachment; filename=\"terms.pdf\"");
    return plan;
}

} // namespace Emulator
