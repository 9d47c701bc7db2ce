/*
 * Gives C++ and QML the same object, built on first use.
 */
#include "Styleguide/WindowMetrics.h"

#include "Platform/Async/MainThread.h"

#include <QQmlEngine>

namespace Styleguide {

WindowMetrics *WindowMetrics::shared() {
    Platform::assertMainThread("WindowMetrics::shared");
    static WindowMetrics *const instance = new WindowMetrics;
    return instance;
}

WindowMetrics *WindowMetrics::create(QQmlEngine *, QJSEngine *) {
    WindowMetrics *instance = shared();
    // Otherwise the QML engine would own the object and could delete it while shared() still
    // returns it.
    QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
    return instance;
}

} // namespace Styleguide
