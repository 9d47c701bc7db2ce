#include "Platform/Async/MainThread.h"

#include <QCoreApplication>
#include <QThread>
#include <exception>

Q_LOGGING_CATEGORY(platformLog, "vantrel.platform")

namespace Platform {

bool isMainThread() {
    const auto *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void assertMainThread(const char *where) {
    if (!isMainThread())
        qFatal("%s must be called on the main thread", where ? where : "This operation");
}

void postToMain(std::function<void()> fn) {
    auto *app = QCoreApplication::instance();
    if (!app) {
        qCWarning(platformLog) << "postToMain without an application object; call dropped";
        return;
    }
    // Every call goes to the one application object, so Qt's posted-event queue of the main thread
    // keeps them in posting order whatever thread posted them.
    QMetaObject::invokeMethod(
        app,
        [fn = std::move(fn)] {
            try {
                fn();
            } catch (const std::exception &e) {
                qCCritical(platformLog) << "uncaught exception in a main-thread call:" << e.what();
            } catch (...) {
                qCCritical(platformLog) << "uncaught non-standard exception in a main-thread call";
            }
        },
        Qt::QueuedConnection);
}

} // namespace Platform
