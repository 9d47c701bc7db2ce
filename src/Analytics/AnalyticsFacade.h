#pragma once
// The analytics facade as an object: set up once at start, then events and identities go to the
// back end while analytics is on, and nowhere while it is off (the remote kill switch) or before the
// set-up. The process-wide facade (Analytics.h) is one of these; tests make their own with the back
// end they want to watch.
//
// Any thread once set up, without a lock: the state is atomic, and the back end is made once under
// std::call_once.
#include "Analytics/AnalyticsEvent.h"
#include "Analytics/AnalyticsService.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace Analytics {

class AnalyticsFacade {
public:
    using ServiceFactory = std::function<std::shared_ptr<AnalyticsService>()>;

    // makeService runs at the first use that needs a back end, at most once.
    explicit AnalyticsFacade(ServiceFactory makeService);

    // Main thread, once: a second call stops the process with "Attempting to configure analytics
    // twice.". With enabled, makes the back end and sets it up.
    void setup(bool enabled);
    // Nothing before the set-up or while off; otherwise the event's name and the properties unchanged.
    void track(const AnalyticsEvent &event,
               const std::optional<AnalyticsProperties> &properties = std::nullopt);
    // Nothing while off (or before the set-up).
    void setUserInfo(const std::optional<QString> &id);
    void setDeviceId(const QString &id);

private:
    AnalyticsService &service();

    ServiceFactory makeService_;
    std::once_flag made_;
    std::shared_ptr<AnalyticsService> service_;
    std::atomic<bool> configured_{false};
    std::atomic<bool> enabled_{false};
};

} // namespace Analytics
