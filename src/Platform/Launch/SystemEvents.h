#pragma once
// System events the phone sends the app and the desktop has no counterpart for. They exist so that
// their users are written as on the phone; on the desktop they stay quiet.
#include "Platform/Reactive/EventStream.h"

#include <variant>

namespace Platform {

// The user took a screenshot. The desktop does not tell applications, so this never fires.
class ScreenshotNotifier {
public:
    Publisher<std::monostate> screenshots() const { return events_.publisher(); }

private:
    EventStream<std::monostate> events_;
};

// Asks the system to refresh the parameters of the app's shortcuts. The desktop's stand-in for the
// shortcuts is a desktop entry whose ask reads the models when it runs, so there is nothing to refresh.
inline void updateAppShortcutParameters() {}

} // namespace Platform
