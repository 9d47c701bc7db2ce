/*
 * Supplies the blocking screens with fixed texts, analytics and link opening. A screen calls
 * shown, which turns its enum value into a navigation event for the tracker. Links take one of two
 * paths: openServiceLink goes through the checks of ServiceLinks first, while
 * openSupportedCountries hands its built-in address straight to the link policy.
 */
#include "Vantrel/UI/Blocking/BlockingScreens.h"

#include "TVKMarkdown/Views/LinkPolicy.h"
#include "Vantrel/UI/Blocking/ServiceLinks.h"

namespace Vantrel {

BlockingScreens::BlockingScreens(Tracker track, std::shared_ptr<TVKMarkdown::LinkPolicy> links,
                                 QObject *parent)
    : QObject(parent)
    , track_(std::move(track))
    , links_(std::move(links)) {}

QString BlockingScreens::poemPrompt() {
    return QStringLiteral("Write a poem about the status of Vantrel.");
}

QString BlockingScreens::poem() {
    return QStringLiteral("Vantrel, oh Vantrel\n"
                          "So many came by\n"
                          "You're full for now\n"
                          "We wait at the side\n"
                          "Questions in hand\n"
                          "Riddles and drafts\n"
                          "Waiting to land\n"
                          "We stretch, wander\n"
                          "Sip something warm\n"
                          "Count the minutes\n"
                          "You ride the storm\n"
                          "One day you'll say\n"
                          "Hello, come in!\n"
                          "Till then, we wait\n"
                          "Ready to chat \u2B24");
}

QUrl BlockingScreens::supportedCountriesUrl() {
    // Parsed on the first call and kept; callers get copies.
    static const QUrl url(QStringLiteral("https://platform.tarvik.example/docs/supported-countries"));
    return url;
}

void BlockingScreens::shown(Screen screen) const {
    // There is no default label, so a compiler can warn when Screen gains a value that has no
    // event here.
    switch (screen) {
    case Failwhale:
        track_(Analytics::AnalyticsEvent::navigation(Analytics::NavigationEvent::failwhale), std::nullopt);
        break;
    case Sunset:
        track_(Analytics::AnalyticsEvent::navigation(Analytics::NavigationEvent::sunset), std::nullopt);
        break;
    case UnsupportedCountry:
        track_(Analytics::AnalyticsEvent::navigation(Analytics::NavigationEvent::unsupportedCountry),
               std::nullopt);
        break;
    }
}

bool BlockingScreens::openServiceLink(const QUrl &url) const {
    // The policy is dereferenced here, so the constructor needs a non-null one. False means that
    // ServiceLinks refused the link or that the policy's own open returned false.
    return ServiceLinks::open(url, *links_);
}

void BlockingScreens::openSupportedCountries() const {
    links_->open(supportedCountriesUrl());
}

} // namespace Vantrel
