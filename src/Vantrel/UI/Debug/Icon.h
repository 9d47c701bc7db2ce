#pragma once
// The app's icons: the default one and the alternates the staff may switch to. An icon's raw value
// names its artwork among the app's resources and, for an alternate, is the name the icon service
// is given.
#include <QString>

#include <optional>
#include <span>

namespace Vantrel {

enum class Icon { primary, lighthouse, circle, newCircle };

// Every icon, in the order the picker lists them.
std::span<const Icon> allIcons();
QString rawValue(Icon icon);
QString displayName(Icon icon);
// The icon whose raw value is exactly text.
std::optional<Icon> iconFromRawValue(const QString &text);
// The icon's artwork ("qrc:" URL text), 1024 x 1024 SVG.
QString artworkSource(Icon icon);

} // namespace Vantrel
