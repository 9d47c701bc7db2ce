#include "Vantrel/AppScene.h"

#include "Analytics/Analytics.h"
#include "Platform/Async/Spawn.h"
#include "Platform/Launch/SystemEvents.h"

namespace Vantrel {

AppScene::AppScene(RootViewModel *root, Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , root_(root)
    , dependencies_(std::move(dependencies))
    , log_(dependencies_.log.value_or(Logging::Log::main())) {
    root_->setParent(this);
    if (!dependencies_.track)
        dependencies_.track = [](const Analytics::AnalyticsEvent &event) { Analytics::track(event); };
}

void AppScene::checkForMigrations() {
    if (migrationsStarted_)
        return;
    migrationsStarted_ = true;
    Platform::spawn(runMigrations(this));
}

QCoro::Task<void> AppScene::runMigrations(QPointer<AppScene> self) {
    QCoro::Task<bool> check = self->root_->checkForMigrations();
    const bool succeeded = co_await check;
    if (!self)
        co_return;
    if (!succeeded)
        self->log_.error(QStringLiteral("A migration failed; the app starts all the same."));
    self->migrationsComplete_ = true;
    emit self->migrationsCompleteChanged();
}

void AppScene::rootContentAppeared() {
    Platform::updateAppShortcutParameters();
    if (screenshots_.isActive() || !dependencies_.screenshots)
        return;
    screenshots_ = dependencies_.screenshots->subscribe(this, [this](const std::monostate &) {
        dependencies_.track(Analytics::AnalyticsEvent::app(Analytics::AppEvent::takeScreenshot));
    });
}

} // namespace Vantrel
