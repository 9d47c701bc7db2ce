#pragma once
// At most one banner per kind, and the one of the highest kind published for the main screen. The
// sources (outage, sunset, network, thank-you, and the battery behind the local switch
// powerStateTrackingBanners) are followed from start(); each source's values are applied in their
// order. A dismissal removes a banner only while it is still the stored one of its kind. The voice
// recorder's source joins when the voice engine is registered. Main thread.
#include "Platform/Reactive/Published.h"
#include "Vantrel/UI/Banners/Banner.h"

#include <QObject>

#include <functional>
#include <map>
#include <vector>

namespace Vantrel {

class BannerManager : public QObject {
public:
    // Each source yields its kind's banner or none for every value it publishes.
    using Source = Platform::Publisher<OptionalBannerWithType>;

    // The sources in the order they are followed; made at start(), so switches are read then.
    explicit BannerManager(std::function<std::vector<Source>()> sources);

    // Follows the sources; a second call replaces the first subscription.
    void start();
    // Stores or removes the banner of the value's kind, then publishes the banner to show.
    void update(const OptionalBannerWithType &value);
    // Removes banner if it is still the stored one of its kind, then publishes; else nothing.
    void dismiss(const BannerWithType &banner);

    // The banner to show; absent: none. Every update is published, also an unchanged one.
    std::optional<BannerWithType> currentBannerWithType() const { return current_.get(); }
    Platform::Publisher<std::optional<BannerWithType>> currentBannerPublisher() const {
        return current_.publisher();
    }

private:
    void publish();

    std::function<std::vector<Source>()> makeSources_;
    Platform::Published<std::optional<BannerWithType>> current_{std::nullopt};
    std::map<BannerTypePriority, BannerStyle> currentBanners_;
    std::vector<Platform::Subscription> subscriptions_;
};

} // namespace Vantrel
