/*
 * Turns visibility changes of the input method into keyboard events and reads typed values back
 * out of their loosely typed user information. The source fills the same keys that the readers
 * look up, so events sent by hand and real ones are read alike.
 */
#include "Styleguide/Keyboard.h"

#include <QGuiApplication>
#include <QInputMethod>

namespace Styleguide {

namespace {
// Checks the stored type instead of asking whether it converts: QVariant would turn the text "1"
// into a number, and text must count as the wrong kind.
bool isNumber(const QVariant &value) {
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// A missing key gives an invalid QVariant, which isNumber() refuses, so absent and mistyped
// entries end alike.
std::optional<QVariant> number(const QVariantMap &userInfo, const char *key) {
    const QVariant value = userInfo.value(QLatin1String(key));
    return isNumber(value) ? std::optional(value) : std::nullopt;
}
} // namespace

std::optional<bool> keyboardIsLocal(const QVariantMap &userInfo) {
    const auto value = number(userInfo, KeyboardInfoKey::isLocal);
    return value ? std::optional(value->toDouble() != 0) : std::nullopt;
}

std::optional<QRectF> keyboardFrameEnd(const QVariantMap &userInfo) {
    const QVariant value = userInfo.value(QLatin1String(KeyboardInfoKey::frameEnd));
    if (value.typeId() == QMetaType::QRectF)
        return value.toRectF();
    if (value.typeId() == QMetaType::QRect)
        return QRectF(value.toRect());
    return std::nullopt;
}

std::optional<double> keyboardAnimationDuration(const QVariantMap &userInfo) {
    const auto value = number(userInfo, KeyboardInfoKey::animationDuration);
    return value ? std::optional(value->toDouble()) : std::nullopt;
}

std::optional<quint64> keyboardAnimationCurve(const QVariantMap &userInfo) {
    const auto value = number(userInfo, KeyboardInfoKey::animationCurve);
    // The value is tested as a double before conversion: 7 and 7.0 give 7, while -1 and 7.5 give
    // nothing instead of being wrapped or rounded.
    if (!value || value->toDouble() < 0 || value->toDouble() != std::floor(value->toDouble()))
        return std::nullopt;
    return value->toULongLong();
}

// The cast tests whether the application object is a GUI one; with a plain core application, or
// none, the pointer stays null and nothing is connected.
KeyboardSource::KeyboardSource(QInputMethod *inputMethod)
    : inputMethod_(inputMethod                             ? inputMethod
                   : qobject_cast<QGuiApplication *>(qApp) ? QGuiApplication::inputMethod()
                                                           : nullptr) {
    if (inputMethod_)
        connect(inputMethod_, &QInputMethod::visibleChanged, this,
                &KeyboardSource::inputMethodVisibilityChanged);
}

// Runs on the input method's own signal, so the pointer is set here. Visibility and rectangle are
// read at that moment, and the event leaves through send(), the same way as one made by hand.
void KeyboardSource::inputMethodVisibilityChanged() {
    KeyboardEvent event;
    event.showing = inputMethod_->isVisible();
    event.userInfo = {{QLatin1String(KeyboardInfoKey::isLocal), true},
                      {QLatin1String(KeyboardInfoKey::frameEnd), inputMethod_->keyboardRectangle()},
                      {QLatin1String(KeyboardInfoKey::animationDuration), 0.25},
                      {QLatin1String(KeyboardInfoKey::animationCurve), 7}};
    send(std::move(event));
}

} // namespace Styleguide
