/*
 * Converts the kit's colours to Qt's and turns a gradient with stops outside 0 to 1 into one that
 * looks the same within that range, taking the colours at its edges from colorAt().
 */
#include "Styleguide/KitPalette.h"

#include <algorithm>

namespace Styleguide {

namespace {
KitColor mix(const KitColor &a, const KitColor &b, double t) {
    return {a.red + (b.red - a.red) * t, a.green + (b.green - a.green) * t, a.blue + (b.blue - a.blue) * t,
            a.opacity + (b.opacity - a.opacity) * t};
}

// The colour of the gradient at location, with the end colours beyond the outer stops.
KitColor colorAt(const QList<GradientStop> &stops, double location) {
    if (location <= stops.first().location)
        return stops.first().color;
    for (qsizetype i = 1; i < stops.size(); ++i) {
        const GradientStop &a = stops[i - 1];
        const GradientStop &b = stops[i];
        if (location <= b.location)
            return b.location == a.location
                       ? b.color
                       : mix(a.color, b.color, (location - a.location) / (b.location - a.location));
    }
    return stops.last().color;
}
} // namespace

QColor KitColor::toColor() const {
    // fromRgbF() gives an invalid colour for an alpha outside 0 to 1, so the opacity is clamped
    // first.
    return QColor::fromRgbF(float(red), float(green), float(blue), float(std::clamp(opacity, 0.0, 1.0)));
}

QList<GradientStop> tarvikGradient() {
    return {{-0.3, {0.54, 0.85, 0.92, 1}}, {1.0, {0.74, 0.53, 0.91, 1}}, {1.3, {0.93, 0.9, 0.95, 1}}};
}

QList<GradientStop> drawableStops(const QList<GradientStop> &stops) {
    if (stops.isEmpty())
        return {};
    QList<GradientStop> result;
    // For tarvikGradient() the first stop is at -0.3 and the next at 1.0, so the colour at 0 lies
    // 0.3 / 1.3, about 23 %, of the way between them.
    if (stops.first().location < 0)
        result.append({0, colorAt(stops, 0)});
    for (const GradientStop &stop : stops)
        if (stop.location >= 0 && stop.location <= 1)
            result.append(stop);
    // A stop already at 1, as in tarvikGradient(), closes the range. With all stops beyond 1 the
    // result is the single stop at 1.
    if (stops.last().location > 1 && (result.isEmpty() || result.last().location < 1))
        result.append({1, colorAt(stops, 1)});
    return result;
}

} // namespace Styleguide
