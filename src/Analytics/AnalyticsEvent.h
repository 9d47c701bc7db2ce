#pragma once
// An analytics event: a category and one case of it. Callers name events only through the catalogue,
// so every name the analytics service receives is one of a known, closed set.
#include "Analytics/EventCatalogue.h"

#include <variant>

namespace Analytics {

class AnalyticsEvent {
public:
    using Case =
        std::variant<AccountEvent, AuthEvent, NavigationEvent, OnboardingEvent, SettingsEvent, ThreadEvent,
                     VeliskEvent, IntentEvent, AdminEvent, AppEvent, DeepLinkEvent, ShareEvent>;

    static AnalyticsEvent account(AccountEvent event) { return AnalyticsEvent(event); }
    static AnalyticsEvent auth(AuthEvent event) { return AnalyticsEvent(event); }
    static AnalyticsEvent navigation(NavigationEvent event) { return AnalyticsEvent(event); }
    static AnalyticsEvent onboarding(OnboardingEvent event) { return AnalyticsEvent(event); }
    static AnalyticsEvent settings(SettingsEvent event) { return AnalyticsEvent(event); }
    static AnalyticsEvent thread(ThreadEvent event) { return AnalyticsEvent(event); }
    static AnalyticsEvent velisk(VeliskEvent event) { return AnalyticsEvent(event); }
    static AnalyticsEvent intents(IntentEvent event) { return AnalyticsEvent(event); }
    static AnalyticsEvent admin(AdminEvent event) { return AnalyticsEvent(event); }
    static AnalyticsEvent app(AppEvent event) { return AnalyticsEvent(event); }
    static AnalyticsEvent deepLink(DeepLinkEvent event) { return AnalyticsEvent(event); }
    static AnalyticsEvent share(ShareEvent event) { return AnalyticsEvent(event); }

    // "iOS: " + the category's label + ": " + the case's display text, as in
    // "iOS: Deep Link: New Thread". Built on every call; nothing is cached.
    QString name() const;

    bool operator==(const AnalyticsEvent &) const = default;

private:
    explicit AnalyticsEvent(Case value)
        : case_(value) {}
    Case case_;
};

} // namespace Analytics
