#pragma once
// The user's choice of colour scheme for the interface. Stored by its raw text, so the values on
// disk stay readable and survive reordering of the cases.
#include <QMetaType>
#include <QString>

#include <array>
#include <optional>

namespace Settings {

enum class ColorSchemeSetting { system, dark, light };

// The order in which the settings screen lists the choices.
inline constexpr std::array<ColorSchemeSetting, 3> allColorSchemeSettings{
    ColorSchemeSetting::system, ColorSchemeSetting::dark, ColorSchemeSetting::light};

QString rawValue(ColorSchemeSetting scheme);
// Nothing for any text that is not one of the raw values (compared exactly).
std::optional<ColorSchemeSetting> colorSchemeSettingFromRawValue(const QString &raw);

} // namespace Settings

Q_DECLARE_METATYPE(Settings::ColorSchemeSetting)
