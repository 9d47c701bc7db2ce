/*
 * Makes samples whose random UUID, written without braces, tells apart two of equal value, and
 * packs them as maps for QML.
 */
#include "Styleguide/Sample.h"

#include <QUuid>

namespace Styleguide {

Sample Sample::make(float value) {
    return {QUuid::createUuid().toString(QUuid::WithoutBraces), value};
}

QVariantMap Sample::toVariant() const {
    return {{QStringLiteral("id"), id}, {QStringLiteral("value"), value}};
}

} // namespace Styleguide
