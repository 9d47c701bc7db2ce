#pragma once
// Everything the app holds for the life of the process: the container with the app's
// registrations, the scene with the root view model, and the router of URLs handed to the app.
// The executable makes one after the process-wide facades are set up and the device id is loaded;
// the offscreen tests make one against the emulator. It goes after the QML engine that shows its
// scene: the screens' view models go first, then the container, which shuts down every service it
// made. Main thread.
#include "Platform/Container/Container.h"
#include "Vantrel/AppScene.h"
#include "Vantrel/OpenUrlRouter.h"
#include "Vantrel/Registrations.h"
#include "Vantrel/Startup.h"

#include <QQmlApplicationEngine>
#include <QQuickWindow>

#include <memory>

namespace Vantrel {

class AppShell {
public:
    explicit AppShell(AppServicesOptions options);
    ~AppShell();
    AppShell(const AppShell &) = delete;
    AppShell &operator=(const AppShell &) = delete;

    Platform::Container &container() { return container_; }

    // The core's part of the start-up (setUpCore), once.
    void setUpCore(StartupFacades &facades);

    // The scene and its root view model, made on first use.
    AppScene *scene();
    // Opens the app's window (Main.qml) in engine, without a scene: it shows its background only.
    // Null when it could not be loaded.
    static QQuickWindow *openWindow(QQmlApplicationEngine &engine);
    // Shows the scene in window, a window of openWindow: its pictures loaded through the container's
    // image loader, its links opened by the container's link policy, an image's "Share" opening the
    // share dialog.
    void show(QQmlApplicationEngine &engine, QQuickWindow &window);
    // Both at once; null when the window could not be loaded.
    QQuickWindow *load(QQmlApplicationEngine &engine);
    // A URL handed to the app: see OpenUrlRouter.
    void openUrl(const QUrl &url);

private:
    Platform::Container container_;
    QString deviceId_;
    std::unique_ptr<AppScene> scene_;
    std::unique_ptr<OpenUrlRouter> router_;
};

} // namespace Vantrel
