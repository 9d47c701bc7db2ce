/*
 * Stores the latest banner of each kind in a map ordered by priority and publishes the highest.
 * Sources feed update(), the card's actions feed dismiss(), and both end in publish().
 */
#include "Vantrel/UI/Banners/BannerManager.h"

namespace Vantrel {

BannerManager::BannerManager(std::function<std::vector<Source>()> sources)
    : makeSources_(std::move(sources)) {}

void BannerManager::start() {
    std::vector<Platform::Subscription> subscriptions;
    for (const auto &source : makeSources_())
        subscriptions.push_back(
            source.subscribe(this, [this](const OptionalBannerWithType &value) { update(value); }));
    subscriptions_ = std::move(subscriptions);
}

void BannerManager::update(const OptionalBannerWithType &value) {
    if (value.banner)
        currentBanners_.insert_or_assign(value.typePriority, *value.banner);
    else
        currentBanners_.erase(value.typePriority);
    publish();
}

void BannerManager::dismiss(const BannerWithType &banner) {
    const auto stored = currentBanners_.find(banner.typePriority);
    if (stored == currentBanners_.end() || stored->second.id() != banner.bannerStyle.id())
        return;
    // Uncovers the next kind down: with feedback and network stored, dismissing feedback shows
    // network.
    currentBanners_.erase(stored);
    publish();
}

void BannerManager::publish() {
    if (currentBanners_.empty()) {
        current_.set(std::nullopt);
        return;
    }
    // The map sorts by ascending priority, so its last entry outranks the rest; the empty case has
    // returned above.
    const auto &[kind, style] = *currentBanners_.rbegin();
    current_.set(BannerWithType{style, kind});
}

} // namespace Vantrel
