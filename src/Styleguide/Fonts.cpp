/*
 * Maps the type scale's custom family names to free ones and loads their font files once per
 * process.
 */
#include "Styleguide/Fonts.h"

#include "Logging/Log.h"

#include <QFile>
#include <QFontDatabase>

namespace Styleguide {

namespace {
// These must match the family names inside the font files, since Qt finds a font by that name and
// not by its path.
constexpr const char *sansFamily = "Inter";
constexpr const char *serifFamily = "Charis SIL";

// The faces the scales use: regular, medium and semibold (headline, labels), bold.
constexpr const char *fontFiles[] = {
    "/usr/share/fonts/opentype/inter/Inter-Regular.otf",
    "/usr/share/fonts/opentype/inter/Inter-Medium.otf",
    "/usr/share/fonts/opentype/inter/Inter-SemiBold.otf",
    "/usr/share/fonts/opentype/inter/Inter-Bold.otf",
    "/usr/share/fonts/truetype/charis/CharisSIL-Regular.ttf",
    "/usr/share/fonts/truetype/charis/CharisSIL-Bold.ttf",
};
} // namespace

QString systemFamily() {
    return QLatin1String(sansFamily);
}

// The comparison is exact and case-sensitive; a name in another case passes through unchanged.
QString mappedFamily(const QString &family) {
    if (family == QLatin1String(sansCustomFamily))
        return QLatin1String(sansFamily);
    if (family == QLatin1String(serifCustomFamily))
        return QLatin1String(serifFamily);
    return family;
}

bool registerFonts() {
    static bool loaded = false;
    if (loaded)
        return true;
    // Set before the loop, so a file that fails to load is not tried, or logged, again on a later
    // call.
    loaded = true;
    for (const char *path : fontFiles) {
        const QString file = QString::fromLatin1(path);
        if (QFontDatabase::addApplicationFont(file) < 0)
            Logging::Log::main().warn(QStringLiteral("Failed to load a font file"), {},
                                      {{QStringLiteral("file"), file}});
    }
    return true;
}

} // namespace Styleguide
