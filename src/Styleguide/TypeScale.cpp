/*
 * Resolves text styles through FontSpec and kit font names through the kitFonts table into sizes
 * or fonts, each multiplied by the caller's text scale.
 */
#include "Styleguide/TypeScale.h"

#include "Styleguide/Fonts.h"

namespace Styleguide {

double scaledPixelSize(TextStyle style, double textScale) {
    return TVKMarkdown::FontSpec::preferred(style, textScale).pixelSize;
}

QFont scaledSystemFont(TextStyle style, QFont::Weight weight, double textScale) {
    TVKMarkdown::FontSpec font = TVKMarkdown::FontSpec::preferred(style, textScale);
    // preferred() settles the size; the family and weight are replaced before the spec becomes a
    // font.
    font.family = systemFamily();
    font.weight = weight;
    return font.toFont();
}

std::optional<QFont> kitFont(const QString &name, double textScale) {
    for (const KitFont &kit : kitFonts) {
        if (name != QLatin1String(kit.name))
            continue;
        QFont font(mappedFamily(QLatin1String(kit.family)));
        // QFont takes whole pixels: 14 at a scale of 1.25 is 17.5 and becomes 18.
        font.setPixelSize(qRound(kit.pixelSize * textScale));
        font.setWeight(kit.medium ? QFont::Medium : QFont::Normal);
        return font;
    }
    return std::nullopt;
}

} // namespace Styleguide
