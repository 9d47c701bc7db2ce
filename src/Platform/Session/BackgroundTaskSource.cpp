/*
 * Grants are plain counter values with nothing behind them, and the application becoming active is
 * passed on as willEnterForeground.
 */
#include "Platform/Session/BackgroundTaskSource.h"

#include <QGuiApplication>

namespace Platform::Session {

DesktopBackgroundTasks::DesktopBackgroundTasks() {
    // Null under a plain QCoreApplication, or before one exists: nothing is connected then.
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                emit willEnterForeground();
        });
    }
}

BackgroundTaskSource::TaskId DesktopBackgroundTasks::begin(std::function<void()>) {
    return ++next_;
}

void DesktopBackgroundTasks::end(TaskId) {}

} // namespace Platform::Session
