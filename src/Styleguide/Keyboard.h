#pragma once
// The keyboard as the conversation view and the lists follow it: one event each time the keyboard
// is about to show or hide, carrying the details the system sends with it as user information
// (where it ends up, how long its animation runs, with which curve, and whether it belongs to this
// app). The readers answer nothing for an entry that is missing or of the wrong kind.
#include "Platform/Reactive/EventStream.h"

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QVariantMap>

#include <optional>

class QInputMethod;

namespace Styleguide {

namespace KeyboardInfoKey {
inline constexpr const char *isLocal = "isLocal";
inline constexpr const char *frameEnd = "frameEnd";
inline constexpr const char *animationDuration = "animationDuration";
inline constexpr const char *animationCurve = "animationCurve";
} // namespace KeyboardInfoKey

struct KeyboardEvent {
    bool showing = false;
    QVariantMap userInfo;
};

// From a number (any non-zero number is true).
std::optional<bool> keyboardIsLocal(const QVariantMap &userInfo);
// From a rectangle.
std::optional<QRectF> keyboardFrameEnd(const QVariantMap &userInfo);
// Seconds, from a number.
std::optional<double> keyboardAnimationDuration(const QVariantMap &userInfo);
// The raw curve, from a non-negative whole number.
std::optional<quint64> keyboardAnimationCurve(const QVariantMap &userInfo);

// Follows the application's input method: each change of its visibility is one event, with the
// keyboard's rectangle, this app as owner and the platform's usual animation (0.25 s, curve 7). A
// desktop with a hardware keyboard never shows one, so tests send events by hand. Main thread.
class KeyboardSource final : public QObject {
public:
    // The application's input method by default; none without a GUI application (events come only
    // by hand then).
    explicit KeyboardSource(QInputMethod *inputMethod = nullptr);

    Platform::Publisher<KeyboardEvent> events() const { return events_.publisher(); }
    // Sends an event as the input method's change would.
    void send(KeyboardEvent event) { events_.send(std::move(event)); }

private:
    void inputMethodVisibilityChanged();

    QPointer<QInputMethod> inputMethod_;
    Platform::EventStream<KeyboardEvent> events_;
};

} // namespace Styleguide
