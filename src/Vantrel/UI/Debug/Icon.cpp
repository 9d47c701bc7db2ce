/*
 * Keeps the raw name and title of each icon in one table and answers lookups in both directions
 * from it.
 */
#include "Vantrel/UI/Debug/Icon.h"

#include <array>

namespace Vantrel {

namespace {

struct IconEntry {
    Icon icon;
    const char *rawValue;
    const char *displayName;
};

constexpr std::array iconEntries{
    IconEntry{Icon::primary, "AppIcon", "Default"},
    IconEntry{Icon::lighthouse, "AppIcon-Lighthouse", "The Lighthouse™"},
    IconEntry{Icon::circle, "AppIcon-Circle", "The Circle™"},
    IconEntry{Icon::newCircle, "AppIcon-NewCircle", "The New Circle™"},
};

// The picker's order is a list of its own, so a new icon needs an entry here as well as in the
// table.
constexpr std::array iconCases{Icon::primary, Icon::lighthouse, Icon::circle, Icon::newCircle};

// The enum's number is the index, so the table must follow the enum's order: circle is 2 and gives
// the third entry.
const IconEntry &entryOf(Icon icon) {
    return iconEntries[std::size_t(icon)];
}

} // namespace

std::span<const Icon> allIcons() {
    return iconCases;
}

QString rawValue(Icon icon) {
    return QString::fromLatin1(entryOf(icon).rawValue);
}

// Titles hold the ™ sign, which Latin-1 lacks, so they are read as UTF-8.
QString displayName(Icon icon) {
    return QString::fromUtf8(entryOf(icon).displayName);
}

std::optional<Icon> iconFromRawValue(const QString &text) {
    for (const IconEntry &entry : iconEntries)
        if (text == QLatin1String(entry.rawValue))
            return entry.icon;
    return std::nullopt;
}

// For circle this gives "qrc:/Vantrel/AppIcons/AppIcon-Circle.svg".
QString artworkSource(Icon icon) {
    return QStringLiteral("qrc:/Vantrel/AppIcons/%1.svg").arg(rawValue(icon));
}

} // namespace Vantrel
