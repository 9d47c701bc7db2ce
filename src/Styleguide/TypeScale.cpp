#include "Styleguide/TypeScale.h"

#include "Styleguide/Fonts.h"

namespace Styleguide {

TextStyleMetrics textStyleMetrics(TextStyle style) {
    switch (style) {
    case TextStyle::body:
        return {17, QFont::Normal};
    case TextStyle::callout:
        return {16, QFont::Normal};
    case TextStyle::subheadline:
        return {15, QFont::Normal};
    case TextStyle::footnote:
        return {13, QFont::Normal};
    case TextStyle::caption1:
        return {12, QFont::Normal};
    case TextStyle::caption2:
        return {11, QFont::Normal};
    case TextStyle::headline:
        return {17, QFont::DemiBold};
    case TextStyle::title1:
        return {28, QFont::Normal};
    case TextStyle::title2:
        return {22, QFont::Normal};
    case TextStyle::title3:
        break;
    }
    return {20, QFont::Normal};
}

double scaledPixelSize(TextStyle style, double textScale) {
    return textStyleMetrics(style).pixelSize * textScale;
}

QFont scaledSystemFont(TextStyle style, QFont::Weight weight, double textScale) {
    QFont font(systemFamily());
    font.setPixelSize(qRound(scaledPixelSize(style, textScale)));
    font.setWeight(weight);
    return font;
}

std::optional<QFont> kitFont(const QString &name, double textScale) {
    for (const KitFont &kit : kitFonts) {
        if (name != QLatin1String(kit.name))
            continue;
        QFont font(mappedFamily(QLatin1String(kit.family)));
        font.setPixelSize(qRound(kit.pixelSize * textScale));
        font.setWeight(kit.medium ? QFont::Medium : QFont::Normal);
        return font;
    }
    return std::nullopt;
}

} // namespace Styleguide
