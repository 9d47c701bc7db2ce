/*
 * Gates every call to a lazily made back end behind atomic flags. A disabled setup never runs the
 * factory, and later calls return before they reach service().
 */
#include "Analytics/AnalyticsFacade.h"

#include <QtGlobal>

namespace Analytics {

AnalyticsFacade::AnalyticsFacade(ServiceFactory makeService)
    : makeService_(std::move(makeService)) {}

void AnalyticsFacade::setup(bool enabled) {
    // A second set-up means two parts of the app think they own start-up; carrying on would hide it.
    if (configured_.load())
        qFatal("Attempting to configure analytics twice.");
    enabled_.store(enabled);
    if (enabled)
        service().setup();
    // Raised last, so a track call that sees it finds the back end already set up.
    configured_.store(true);
}

void AnalyticsFacade::track(const AnalyticsEvent &event,
                            const std::optional<AnalyticsProperties> &properties) {
    if (!configured_.load() || !enabled_.load())
        return;
    service().track(event.name(), properties);
}

void AnalyticsFacade::setUserInfo(const std::optional<QString> &id) {
    if (!enabled_.load())
        return;
    service().setUserInfo(id);
}

void AnalyticsFacade::setDeviceId(const QString &id) {
    if (!enabled_.load())
        return;
    service().setDeviceId(id);
}

AnalyticsService &AnalyticsFacade::service() {
    // Concurrent first callers wait here until one of them has stored service_; if the factory
    // throws, the next call tries again.
    std::call_once(made_, [this] { service_ = makeService_(); });
    return *service_;
}

} // namespace Analytics
