#pragma once
// A key enumeration of feature switches: every key has a stable text name (its raw value, which
// names it in the stores and on the debug screen), a Boolean default, and a place in allCases, the
// order the debug screen lists them in. A key type conforms by specialising FeatureFlagKeyTraits.
#include <QString>

#include <concepts>
#include <span>

namespace Flagpole {

template <typename Key>
struct FeatureFlagKeyTraits;

template <typename Key>
concept FeatureFlagKey = requires(Key key) {
    { FeatureFlagKeyTraits<Key>::allCases() } -> std::convertible_to<std::span<const Key>>;
    { FeatureFlagKeyTraits<Key>::rawValue(key) } -> std::convertible_to<QString>;
    { FeatureFlagKeyTraits<Key>::defaultValue(key) } -> std::same_as<bool>;
};

template <FeatureFlagKey Key>
QString rawValue(Key key) {
    return FeatureFlagKeyTraits<Key>::rawValue(key);
}

template <FeatureFlagKey Key>
bool defaultValue(Key key) {
    return FeatureFlagKeyTraits<Key>::defaultValue(key);
}

template <FeatureFlagKey Key>
std::span<const Key> allCases() {
    return FeatureFlagKeyTraits<Key>::allCases();
}

} // namespace Flagpole
