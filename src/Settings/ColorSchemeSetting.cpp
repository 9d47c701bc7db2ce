/*
 * Maps each colour scheme to its stored text and back, the way back being a search through the
 * forward mapping, so the two cannot disagree.
 */
#include "Settings/ColorSchemeSetting.h"

namespace Settings {

QString rawValue(ColorSchemeSetting scheme) {
    switch (scheme) {
    case ColorSchemeSetting::system:
        return QStringLiteral("system");
    case ColorSchemeSetting::dark:
        return QStringLiteral("dark");
    case ColorSchemeSetting::light:
        return QStringLiteral("light");
    }
    Q_UNREACHABLE();
}

std::optional<ColorSchemeSetting> colorSchemeSettingFromRawValue(const QString &raw) {
    // A scheme missing from allColorSchemeSettings could be written but not read back.
    for (const ColorSchemeSetting scheme : allColorSchemeSettings)
        if (rawValue(scheme) == raw)
            return scheme;
    return std::nullopt;
}

} // namespace Settings
