#pragma once
// Frames of a shown window waited for as events, not as fixed times: a loaded machine renders a
// frame late, never not at all.
#include "Support/Await.h"

#include <QQuickWindow>
#include <QSignalSpy>

namespace TestSupport {

// Asks the window for a frame and waits until it has been rendered; false only when none comes.
inline bool renderFrame(QQuickWindow &window) {
    QSignalSpy swapped(&window, &QQuickWindow::frameSwapped);
    window.update();
    return swapped.wait(eventWaitMs);
}

} // namespace TestSupport
