#pragma once
// The brand palette: sixteen fixed colours, split into a light and a dark list, and the nine
// pairings of a background with the foreground drawn on it. All constants; any thread.
#include <QColor>

#include <array>
#include <vector>

namespace Styleguide {

enum class BrandTone { light, dark };

struct BrandColor {
    const char *name;
    int red, green, blue;
    BrandTone tone;
    QColor color() const { return QColor(red, green, blue); }
};

// In declaration order; the red of orange is 254.
inline constexpr std::array<BrandColor, 16> brandColors{{
    {"beige", 255, 241, 214, BrandTone::light},
    {"blue", 0, 0, 255, BrandTone::dark},
    {"darkgreen", 25, 55, 24, BrandTone::dark},
    {"pink", 255, 139, 255, BrandTone::light},
    {"orange", 254, 118, 0, BrandTone::light},
    {"bluegreen", 0, 84, 84, BrandTone::dark},
    {"paleyellow", 255, 201, 138, BrandTone::light},
    {"purple", 40, 4, 74, BrandTone::dark},
    {"lightgreen", 124, 241, 120, BrandTone::light},
    {"mint", 217, 255, 216, BrandTone::light},
    {"brown", 52, 51, 34, BrandTone::dark},
    {"whiteblue", 229, 241, 255, BrandTone::light},
    {"neonpink", 255, 69, 255, BrandTone::light},
    {"black", 0, 0, 0, BrandTone::dark},
    {"deepblue", 0, 0, 46, BrandTone::dark},
    {"neonyellow", 255, 246, 57, BrandTone::light},
}};

// The brand colour of that name; an invalid colour for any other name.
QColor brandColor(const QString &name);
// The colours of one tone, in declaration order.
std::vector<QColor> brandList(BrandTone tone);

struct ColorPairing {
    QColor background;
    QColor foreground;
};

struct NamedPairing {
    const char *name;
    const char *background;
    const char *foreground;
    ColorPairing pairing() const;
};

// In declaration order; the login screen picks one at random.
inline constexpr std::array<NamedPairing, 9> brandPairings{{
    {"beigeBlue", "beige", "blue"},
    {"darkGreenPink", "darkgreen", "pink"},
    {"orangeBlue", "orange", "blue"},
    {"blueGreenYellow", "bluegreen", "paleyellow"},
    {"purpleGreen", "purple", "lightgreen"},
    {"mintPink", "mint", "pink"},
    {"brownWhite", "brown", "whiteblue"},
    {"pinkBlack", "neonpink", "black"},
    {"deepBlueYellow", "deepblue", "neonyellow"},
}};

} // namespace Styleguide
