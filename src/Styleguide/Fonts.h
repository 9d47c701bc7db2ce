#pragma once
// The type scale names two custom families that cannot ship with the app; this is the one place
// that maps them to free families, whose files install-deps provides.
#include <QString>

namespace Styleguide {

// The geometric sans family of the kit and the app's title serif.
inline constexpr const char *sansCustomFamily = "ColfaxAI";
inline constexpr const char *serifCustomFamily = "Charter ITC Pro";

// The family of the platform's text styles (the system font): the free sans family as well.
QString systemFamily();

// The free family that stands in for a custom one; any other name stays as it is.
QString mappedFamily(const QString &family);

// Loads the files of the mapped families into the application's font database, so that they are
// used also where the system's font configuration does not list them. A missing file is logged and
// skipped: text then falls back to the system's family. Always answers true. Main thread, after the
// application object exists.
bool registerFonts();

} // namespace Styleguide
