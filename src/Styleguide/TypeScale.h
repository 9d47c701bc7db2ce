#pragma once
// The type scale as the design system uses it: the platform's text styles of the one type scale
// (TVKMarkdown's FontSpec, which reply text uses too) times the user's text scale, and the kit's
// nineteen fonts on the two custom families (mapped to free ones, Fonts.h). Views set pixel sizes,
// never point sizes, so a size here is the size on screen. Any thread.
#include "TVKMarkdown/StyledText.h"

#include <QFont>

#include <array>

namespace Styleguide {

using TVKMarkdown::TextStyle;

// The style's pixel size times textScale; fractional, as QML's labels round it.
double scaledPixelSize(TextStyle style, double textScale);

// The system family (Fonts.h) at the style's size times textScale, with weight. A rounded design is asked for
// by some callers; the desktop has no rounded system face, so it changes nothing.
QFont scaledSystemFont(TextStyle style, QFont::Weight weight, double textScale);

struct KitFont {
    const char *name;
    const char *family; // one of the custom families of Fonts.h
    double pixelSize;   // at the default text size
    bool medium;        // else the regular face of the family
};

inline constexpr std::array<KitFont, 19> kitFonts{{
    {"title", "Charter ITC Pro", 24, false},
    {"appName", "ColfaxAI", 23, true},
    {"historyTitle", "ColfaxAI", 18, true},
    {"tileTitle", "ColfaxAI", 14, false},
    {"tileDate", "ColfaxAI", 12, false},
    {"recordCallToAction", "ColfaxAI", 38, true},
    {"recordStatus", "ColfaxAI", 22, true},
    {"recordTimer", "ColfaxAI", 70, true},
    {"recordButton", "ColfaxAI", 15, true},
    {"summaryTitle", "ColfaxAI", 16, true},
    {"summaryBody", "ColfaxAI", 22, false},
    {"detailBody", "ColfaxAI", 18, false},
    {"articleTitle", "ColfaxAI", 30, true},
    {"settingsBody", "ColfaxAI", 15, false},
    {"appSwitcherTitle", "Charter ITC Pro", 24, false},
    {"appSwitcherTileTitle", "Charter ITC Pro", 18, false},
    {"appSwitcherTileDetail", "ColfaxAI", 12, false},
    {"transcript", "ColfaxAI", 24, false},
    {"transcriptFootnote", "ColfaxAI", 14, false},
}};

// The kit font of that name in its mapped family, scaled like body text; nothing for another name.
std::optional<QFont> kitFont(const QString &name, double textScale);

} // namespace Styleguide
