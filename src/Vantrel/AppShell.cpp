#include "Vantrel/AppShell.h"

#include "TVKMarkdown/Views/ImageLoader.h"
#include "TVKMarkdown/Views/LinkPolicy.h"
#include "Vantrel/AppSession.h"
#include "Vantrel/SharedServices.h"
#include "Vantrel/UI/Blocking/ServiceLinks.h"
#include "Vantrel/UI/Debug/AppIconService.h"
#include "Vantrel/UI/Share/ImageShare.h"

namespace Vantrel {

AppShell::AppShell(AppServicesOptions options)
    : deviceId_(options.deviceId) {
    ServiceLinks::setBackendOrigin(options.deployment.backendOrigin);
    registerAppServices(container_, std::move(options));
    OpenUrlRouter::Dependencies routing;
    routing.appSession = container_.resolve(appSessionKey);
    routing.track = *container_.resolve(trackerKey);
    routing.onboarding = [this](OnboardURLEvent event) {
        scene()->rootViewModel()->handleOnboardingURLEvent(event);
    };
    router_ = std::make_unique<OpenUrlRouter>(std::move(routing));
}

AppShell::~AppShell() {
    // The view models hold services and start their work: they go first. The container then shuts
    // down every service it made, the session's and the singletons, as it does wherever it ends.
    router_.reset();
    scene_.reset();
}

void AppShell::setUpCore(StartupFacades &facades) {
    Vantrel::setUpCore(facades, *container_.resolve(appSessionKey), deviceId_);
}

AppScene *AppShell::scene() {
    if (!scene_)
        scene_ =
            std::make_unique<AppScene>(new RootViewModel(RootViewModel::Dependencies::resolve(container_)),
                                       AppScene::Dependencies::resolve(container_));
    return scene_.get();
}

QQuickWindow *AppShell::openWindow(QQmlApplicationEngine &engine) {
    engine.load(QUrl(QStringLiteral("qrc:/Vantrel/Main.qml")));
    if (engine.rootObjects().isEmpty())
        return nullptr;
    return qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
}

void AppShell::show(QQmlApplicationEngine &engine, QQuickWindow &window) {
    // Made now, it gives the windows the icon chosen on the debug screen.
    container_.resolve(appIconServiceKey);
    TVKMarkdown::ImageLoader::provide(engine, container_.resolve(imageLoaderKey));
    TVKMarkdown::LinkPolicy::provide(engine, container_.resolve(linkPolicyKey));
    ImageShare::provide(engine, {}, ShareTargets(container_.resolve(linkPolicyKey)));
    window.setProperty("scene", QVariant::fromValue(scene()));
}

QQuickWindow *AppShell::load(QQmlApplicationEngine &engine) {
    QQuickWindow *window = openWindow(engine);
    if (window)
        show(engine, *window);
    return window;
}

void AppShell::openUrl(const QUrl &url) {
    router_->handle(url);
}

} // namespace Vantrel
