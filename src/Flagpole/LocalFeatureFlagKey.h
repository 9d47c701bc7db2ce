#pragma once
// The switches built into the client. Their values are fixed in the build; a tester changes one on
// a single device only through an override of the local manager.
#include "Flagpole/FeatureFlagKey.h"

#include <array>

namespace Flagpole {

enum class LocalFeatureFlagKey {
    typingHapticsLevel1,
    forceDisclosures,
    bannerVeliskUI,
    powerStateTrackingBanners
};

template <>
struct FeatureFlagKeyTraits<LocalFeatureFlagKey> {
    static std::span<const LocalFeatureFlagKey> allCases();
    // The case name.
    static QString rawValue(LocalFeatureFlagKey key);
    // Only typingHapticsLevel1 is on by default.
    static bool defaultValue(LocalFeatureFlagKey key) {
        return key == LocalFeatureFlagKey::typingHapticsLevel1;
    }
};

} // namespace Flagpole
