#pragma once
// The brand palette, the pairings, the kit's palette and its gradient as QML sees them. Constants.
#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace Styleguide {

class Brand final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // Each brand colour by its name: Brand.colors.orange.
    Q_PROPERTY(QVariantMap colors READ colors CONSTANT)
    Q_PROPERTY(QVariantList light READ light CONSTANT)
    Q_PROPERTY(QVariantList dark READ dark CONSTANT)
    // Objects of name, background and foreground, in declaration order.
    Q_PROPERTY(QVariantList pairings READ pairings CONSTANT)
    // The kit's colours by name: Brand.kit.tileTextColor.
    Q_PROPERTY(QVariantMap kit READ kit CONSTANT)
    // The brand gradient as a view draws it: objects of position and color, within 0 to 1.
    Q_PROPERTY(QVariantList gradientStops READ gradientStops CONSTANT)

public:
    static Brand *create(QQmlEngine *, QJSEngine *) { return new Brand; }

    QVariantMap colors() const;
    QVariantList light() const;
    QVariantList dark() const;
    QVariantList pairings() const;
    QVariantMap kit() const;
    QVariantList gradientStops() const;

private:
    Brand() = default;
};

} // namespace Styleguide
