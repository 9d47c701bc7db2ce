/*
 * Holds the built-in keys and their names in two parallel arrays. Names are looked up by the
 * enum's numeric value, so both arrays must follow the enum's order: forceDisclosures is 1 and
 * reads names[1].
 */
#include "Flagpole/LocalFeatureFlagKey.h"

namespace Flagpole {
namespace {

constexpr std::array localCases{LocalFeatureFlagKey::typingHapticsLevel1,
                                LocalFeatureFlagKey::forceDisclosures, LocalFeatureFlagKey::bannerVeliskUI,
                                LocalFeatureFlagKey::powerStateTrackingBanners};
constexpr std::array names{"typingHapticsLevel1", "forceDisclosures", "bannerVeliskUI",
                           "powerStateTrackingBanners"};

} // namespace

std::span<const LocalFeatureFlagKey> FeatureFlagKeyTraits<LocalFeatureFlagKey>::allCases() {
    return localCases;
}

QString FeatureFlagKeyTraits<LocalFeatureFlagKey>::rawValue(LocalFeatureFlagKey key) {
    return QString::fromLatin1(names[std::size_t(key)]);
}

} // namespace Flagpole
