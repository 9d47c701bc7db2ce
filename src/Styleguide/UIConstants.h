#pragma once
// Lengths several screens share, for C++ (Markdown options, list cells) and QML alike.
#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace Styleguide {

class UIConstants final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(double largeCornerRadius MEMBER largeCornerRadius CONSTANT)
    Q_PROPERTY(double interContentCornerRadius MEMBER interContentCornerRadius CONSTANT)
    Q_PROPERTY(double horizontalInset MEMBER horizontalInset CONSTANT)
    Q_PROPERTY(double spacing MEMBER spacing CONSTANT)

public:
    // The clipped share card.
    static constexpr double largeCornerRadius = 34;
    // Between the pieces of a reply (code blocks, tables, images).
    static constexpr double interContentCornerRadius = 18;
    // Left and right of warnings, the error cell and the select-text view.
    static constexpr double horizontalInset = 16;
    static constexpr double spacing = 8;

    static UIConstants *create(QQmlEngine *, QJSEngine *) { return new UIConstants; }

private:
    UIConstants() = default;
};

} // namespace Styleguide
