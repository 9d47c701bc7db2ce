/*
 * Converts the compile-time brand and kit tables into the variant maps and lists that QML can
 * read. Each getter builds a fresh container from the tables and keeps no state, which suits
 * properties declared constant.
 */
#include "Styleguide/Brand.h"

#include "Styleguide/BrandColors.h"
#include "Styleguide/KitPalette.h"

namespace Styleguide {

namespace {
QVariantList toList(const std::vector<QColor> &colors) {
    QVariantList list;
    for (const QColor &color : colors)
        list.append(color);
    return list;
}
} // namespace

// A QVariantMap sorts by key, so the declaration order is lost here; light() and dark() keep it.
QVariantMap Brand::colors() const {
    QVariantMap map;
    for (const BrandColor &color : brandColors)
        map.insert(QLatin1String(color.name), color.color());
    return map;
}

QVariantList Brand::light() const {
    return toList(brandList(BrandTone::light));
}

QVariantList Brand::dark() const {
    return toList(brandList(BrandTone::dark));
}

QVariantList Brand::pairings() const {
    QVariantList list;
    for (const NamedPairing &named : brandPairings) {
        // The table stores colour names, resolved here to real colours: beigeBlue gives background
        // 255, 241, 214 and foreground 0, 0, 255.
        const ColorPairing pairing = named.pairing();
        list.append(QVariantMap{{QStringLiteral("name"), QLatin1String(named.name)},
                                {QStringLiteral("background"), pairing.background},
                                {QStringLiteral("foreground"), pairing.foreground}});
    }
    return list;
}

QVariantMap Brand::kit() const {
    QVariantMap map;
    for (const NamedKitColor &color : kitColors)
        map.insert(QLatin1String(color.name), color.color.toColor());
    return map;
}

QVariantList Brand::gradientStops() const {
    QVariantList list;
    // The stops come from drawableStops() rather than from the gradient directly, so QML gets the
    // positions as they are to be drawn.
    for (const GradientStop &stop : drawableStops(tarvikGradient()))
        list.append(QVariantMap{{QStringLiteral("position"), stop.location},
                                {QStringLiteral("color"), stop.color.toColor()}});
    return list;
}

} // namespace Styleguide
