#pragma once
// An analytics back end for local development: each tracked event becomes one line on an output
// stream instead of a record sent anywhere.
#include "Analytics/AnalyticsService.h"

#include <cstdio>

namespace Analytics {

class PrintService final : public AnalyticsService {
public:
    explicit PrintService(std::FILE *out = stdout)
        : out_(out) {}

    void setup() override {}
    void setUserInfo(const std::optional<QString> &) override {}
    void setDeviceId(const QString &) override {}
    // "[Analytics] Tracked <event>, properties: <the properties map>".
    void track(const QString &event, const std::optional<AnalyticsProperties> &properties) override;

private:
    std::FILE *out_;
};

} // namespace Analytics
