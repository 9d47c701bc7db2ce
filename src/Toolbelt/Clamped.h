#pragma once
// Bounds a comparable value to a closed range: the larger of the value and the lower bound, then
// the smaller of that and the upper bound.
#include <algorithm>

namespace Toolbelt {

template <typename T>
struct ClosedRange {
    T lowerBound;
    T upperBound;
};

template <typename T>
T clamped(const T &value, const ClosedRange<T> &to) {
    return std::min(std::max(value, to.lowerBound), to.upperBound);
}

} // namespace Toolbelt
