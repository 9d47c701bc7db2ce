#pragma once
// The analytics back end over our product-analytics client. Only a small random share of launches
// reports events: the draw happens once, when the service is made, and is never stored, so each
// launch draws anew. User and device ids reach the client on every launch regardless.
#include "Analytics/AnalyticsConfiguration.h"
#include "Analytics/AnalyticsService.h"

#include <memory>

namespace Platform {
class AnalyticsClient;
}

namespace Analytics {

class RemoteAnalyticsService final : public AnalyticsService {
public:
    // Share of launches that report events.
    static constexpr double sampleRate = 0.025;

    // draw: this launch's uniformly random number in [0, 1); the launch reports when it is below
    // sampleRate.
    RemoteAnalyticsService(std::shared_ptr<Platform::AnalyticsClient> client, QString projectToken,
                           double draw);
    // Over a client of its own for configuration.
    static std::shared_ptr<RemoteAnalyticsService> make(const Configuration &configuration, double draw);

    bool shouldTrack() const { return shouldTrack_; }

    // Initialises the client and registers the super properties "Platform" and "App Name"; nothing on
    // a launch that does not report. Main thread.
    void setup() override;
    void setUserInfo(const std::optional<QString> &id) override;
    void setDeviceId(const QString &id) override;
    // Sends the event with its properties converted for the client (unsupported values dropped).
    void track(const QString &event, const std::optional<AnalyticsProperties> &properties) override;

private:
    const std::shared_ptr<Platform::AnalyticsClient> client_;
    const QString projectToken_;
    const bool shouldTrack_;
};

} // namespace Analytics
