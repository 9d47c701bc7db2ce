/*
 * Starts the migrations once, as a coroutine that outlives a deleted scene without touching it,
 * and announces their end to QML through a property change. Once the root content appears, each
 * screenshot notification becomes an analytics event.
 */
#include "Vantrel/AppScene.h"

#include "Platform/Async/Spawn.h"
#include "Platform/Launch/SystemEvents.h"
#include "TVKMarkdown/Views/LinkPolicy.h"

namespace Vantrel {

AppScene::Dependencies AppScene::Dependencies::resolve(Platform::Container &container) {
    return {
        .screenshots = container.resolve(screenshotNotifierKey)->screenshots(),
        .track = *container.resolve(trackerKey),
        .log = *container.resolve(logKey),
        .microphoneAccess = container.resolve(microphoneAccessKey),
        .unopenedLinks = container.resolve(linkPolicyKey)->unopenedLinks(),
    };
}

// unopenedLink_ is built from dependencies_, so dependencies_ must stay declared before it.
AppScene::AppScene(RootViewModel *root, Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , root_(root)
    , dependencies_(std::move(dependencies))
    , unopenedLink_(new UnopenedLink(dependencies_.unopenedLinks, this)) {
    // The scene deletes its children, so root must be on the heap and have no other owner.
    root_->setParent(this);
}

void AppScene::checkForMigrations() {
    if (migrationsStarted_)
        return;
    // Set before the work is scheduled, so a second call made while it is pending starts nothing.
    migrationsStarted_ = true;
    // On a later turn: the view that asks is still coming on screen, through its loader's binding,
    // and migrations that end at once would change what that binding reads while it is evaluated.
    Platform::spawnLater([self = QPointer<AppScene>(this)] { return runMigrations(self); });
}

QCoro::Task<void> AppScene::runMigrations(QPointer<AppScene> self) {
    if (!self)
        co_return;
    QCoro::Task<bool> check = self->root_->checkForMigrations();
    const bool succeeded = co_await check;
    // The scene may have been destroyed during the wait, which leaves the QPointer null.
    if (!self)
        co_return;
    if (!succeeded)
        self->dependencies_.log.error(QStringLiteral("A migration failed; the app starts all the same."));
    // The flag changes before the signal, because bindings read the property again when notified.
    self->migrationsComplete_ = true;
    emit self->migrationsCompleteChanged();
}

void AppScene::rootContentAppeared() {
    Platform::updateAppShortcutParameters();
    // The content may appear again; a second subscription would replace a working one for nothing.
    if (screenshots_.isActive())
        return;
    screenshots_ = dependencies_.screenshots.subscribe(this, [this](const std::monostate &) {
        dependencies_.track(Analytics::AnalyticsEvent::app(Analytics::AppEvent::takeScreenshot),
                            std::nullopt);
    });
}

} // namespace Vantrel
