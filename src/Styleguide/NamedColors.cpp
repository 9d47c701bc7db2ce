/*
 * Looks colours up in the namedColors table, either one by name or all of them copied into a
 * property map for one scheme under their lower-camel keys.
 */
#include "Styleguide/NamedColors.h"

#include "Logging/Log.h"

namespace Styleguide {

QColor namedColor(QStringView name, bool dark) {
    // Case counts: "AppForeground" is found, its QML key "appForeground" is not.
    for (const NamedColor &color : namedColors)
        if (name == QLatin1String(color.name))
            return QColor::fromRgba(dark ? color.dark : color.light);
    Logging::Log::main().warn(QStringLiteral("Unknown named colour"), {},
                              {{QStringLiteral("name"), name.toString()}});
    return {};
}

QString namedColorKey(const char *name) {
    QString key = QString::fromLatin1(name);
    key[0] = key[0].toLower();
    return key;
}

NamedColors::NamedColors(bool dark, QObject *parent)
    : QQmlPropertyMap(this, parent)
    , dark_(dark) {
    // insert() stores values without passing through updateValue(), which Qt calls only for writes
    // from QML.
    for (const NamedColor &color : namedColors)
        insert(namedColorKey(color.name), QColor::fromRgba(dark ? color.dark : color.light));
}

QVariant NamedColors::updateValue(const QString &key, const QVariant &) {
    // The colours are constants: a write from QML keeps the stored one.
    return value(key);
}

} // namespace Styleguide
