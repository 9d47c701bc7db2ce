#pragma once
// The app-wide channel on which the message list tells the greeting of a new conversation where the
// typing indicator of the first reply appeared, so that the greeting's caret can move there. An
// event stream without memory: a listener that subscribes later sees only later events, and an
// event nobody listens to is lost. Main thread.
#include "Platform/Container/Container.h"
#include "Platform/Reactive/EventStream.h"

#include <QPointer>
#include <QQuickItem>
#include <QRectF>

namespace Vantrel {

struct CursorEvent {
    // The first character of the indicator, in view's coordinates.
    QRectF rect;
    QPointer<QQuickItem> view;
    // The text item that draws the indicator.
    QPointer<QQuickItem> textItem;
};

class CursorEvents {
public:
    void send(CursorEvent event) const { stream_.send(std::move(event)); }
    Platform::Publisher<CursorEvent> events() const { return stream_.publisher(); }

private:
    Platform::EventStream<CursorEvent> stream_;
};

inline constexpr Platform::Key<CursorEvents> cursorEventsKey{"cursorEvents"};

} // namespace Vantrel
