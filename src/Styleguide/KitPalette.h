#pragma once
// The UI kit's own palette, its colours from hex numbers, and its brand gradient. Constants; any
// thread.
#include <QColor>
#include <QList>
#include <QMetaType>

#include <array>

namespace Styleguide {

// An sRGB colour with its components as computed; the opacity is kept as given, also outside 0 to 1
// (what a view makes of it is the view's business: toColor() clamps it).
struct KitColor {
    double red = 0, green = 0, blue = 0, opacity = 1;
    QColor toColor() const;
    bool operator==(const KitColor &) const = default;
};

// The low 24 bits of hex as 0xRRGGBB; the bits above them are ignored, so -1 is white.
constexpr KitColor kitColorFromHex(qint64 hex, double opacity) {
    return {double((hex >> 16) & 0xFF) / 255, double((hex >> 8) & 0xFF) / 255, double(hex & 0xFF) / 255,
            opacity};
}

struct NamedKitColor {
    const char *name;
    KitColor color;
};

// tileTextColor and summaryBackgroundColor are the same colour; the sixth name is spelt as designed.
inline constexpr std::array<NamedKitColor, 7> kitColors{{
    {"tileBackgroundColor", {1, 1, 1, 0.9}},
    {"tileShadowColor", {0, 0, 0, 0.15}},
    {"tileIconColor", kitColorFromHex(0x565869, 1)},
    {"tileTextColor", kitColorFromHex(0x353740, 1)},
    {"summaryBackgroundColor", kitColorFromHex(0x353740, 1)},
    {"staticBackgrounColor", {0, 0, 0, 1}},
    {"switcherTileBackground", {1, 1, 1, 1}},
}};

struct GradientStop {
    double location = 0;
    KitColor color;
    bool operator==(const GradientStop &) const = default;
};

// The brand gradient, with its first and last stops outside 0 to 1 as designed.
QList<GradientStop> tarvikGradient();

// Stops a view can draw: views clamp locations to 0..1, so stops outside that range are replaced by
// the colours the gradient has at 0 and at 1. Stops must be in ascending order of location.
QList<GradientStop> drawableStops(const QList<GradientStop> &stops);

} // namespace Styleguide

Q_DECLARE_METATYPE(Styleguide::KitColor)
Q_DECLARE_METATYPE(Styleguide::GradientStop)
