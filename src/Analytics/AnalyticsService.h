#pragma once
// A back end of the analytics facade. Called from any thread once set up; implementations lock what
// they share.
#include "Analytics/AnalyticsProperties.h"

#include <QString>

#include <optional>

namespace Analytics {

class AnalyticsService {
public:
    virtual ~AnalyticsService() = default;
    // Prepares the back end; the facade calls it once, on the main thread, before anything else.
    virtual void setup() = 0;
    // Identifies the signed-in user, or forgets the user with nullopt.
    virtual void setUserInfo(const std::optional<QString> &id) = 0;
    virtual void setDeviceId(const QString &id) = 0;
    virtual void track(const QString &event, const std::optional<AnalyticsProperties> &properties) = 0;
};

} // namespace Analytics
