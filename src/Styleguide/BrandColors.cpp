/*
 * Looks up the fixed palette by name or by tone with linear scans, and resolves pairings through
 * the same name lookup.
 */
#include "Styleguide/BrandColors.h"

namespace Styleguide {

QColor brandColor(const QString &name) {
    for (const BrandColor &color : brandColors)
        if (name == QLatin1String(color.name))
            return color.color();
    return {};
}

std::vector<QColor> brandList(BrandTone tone) {
    std::vector<QColor> result;
    for (const BrandColor &color : Styleguide::brandColors)
        if (color.tone == tone)
            result.push_back(color.color());
    return result;
}

ColorPairing NamedPairing::pairing() const {
    // A name absent from the palette yields an invalid colour here, not an error.
    return {brandColor(QLatin1String(background)), brandColor(QLatin1String(foreground))};
}

} // namespace Styleguide
