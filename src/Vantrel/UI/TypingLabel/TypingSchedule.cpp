#include "Vantrel/UI/TypingLabel/TypingSchedule.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Vantrel {

CaretMetrics CaretMetrics::of(const QFont &font) {
    const qreal diameter = 1.4 * QFontMetricsF(font).capHeight();
    return {diameter, 0.08 * diameter};
}

TypingSchedule TypingSchedule::typing(int units, double seconds) {
    return {units, seconds / std::max(units, 1)};
}

double TypingSchedule::progress(int i, double t) const {
    return criticallyDampedSpring(t - startOf(i), unitSeconds);
}

DeletionSchedule DeletionSchedule::of(int units, double seconds) {
    const auto total = static_cast<long long>(seconds * 1000);
    return {units, std::chrono::milliseconds(total / std::max(units, 1))};
}

double criticallyDampedSpring(double t, double duration) {
    if (t <= 0)
        return 0;
    if (duration <= 0 || t >= duration)
        return 1;
    // The spring's response is the duration: its natural frequency is 2π over it, and at the end it
    // is within about 1.4 % of rest, where it is snapped.
    const double omega = 2 * std::numbers::pi / duration;
    return 1 - (1 + omega * t) * std::exp(-omega * t);
}

} // namespace Vantrel
