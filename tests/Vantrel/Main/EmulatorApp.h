#pragma once
// The app as its executable makes it, in the test process against an in-process emulator, offscreen,
// and the means to act on its window as a user would: the items found by their object names, mouse
// and key events, and pictures of the window light and dark when the test run asks for them.
#include "Emulator/Server.h"
#include "Platform/Device/FakeDevice.h"
#include "Platform/Storage/InMemorySecureStore.h"
#include "Settings/SettingsManager.h"
#include "Support/Await.h"
#include "Support/EmulatorAppOptions.h"
#include "Support/Frames.h"
#include "Support/TestMain.h"
#include "Tarvik/DomainServices.h"
#include "Vantrel/AppShell.h"
#include "Vantrel/ConversationContext.h"

#include <QDir>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <algorithm>

namespace MainTesting {

// Generous: the sanitizer build on a busy machine is many times slower; a wait that succeeds
// returns at once.
inline constexpr int waitMs = TestSupport::eventWaitMs;

// The app as the executable makes it, on the emulator, with an in-memory keychain and the
// headless login presenter; a second App on the same emulator and keychain is a restart.
struct App {
    Emulator::Server &server;
    std::shared_ptr<Platform::InMemorySecureStore> keychain;
    // The device's connection, which reports nothing until told.
    std::shared_ptr<Platform::Device::FakeNetworkPathMonitor> path =
        std::make_shared<Platform::Device::FakeNetworkPathMonitor>();
    // The keyboard's language, which the test switches.
    std::shared_ptr<Platform::Device::FakeInputModeSource> inputModes =
        std::make_shared<Platform::Device::FakeInputModeSource>();
    std::unique_ptr<Vantrel::AppShell> shell;
    std::unique_ptr<QQmlApplicationEngine> engine;
    QQuickWindow *window = nullptr;

    App(Emulator::Server &server, std::shared_ptr<Platform::InMemorySecureStore> keychain, bool fresh)
        : server(server)
        , keychain(std::move(keychain)) {
        Vantrel::AppServicesOptions options = TestSupport::emulatorAppOptions(server.deployment());
        options.authKeychain = this->keychain;
        options.standardSuite = std::make_shared<Platform::KeyValueStore>(QStringLiteral("standard"));
        if (fresh)
            options.standardSuite->removeAll();
        options.networkPathMonitor = path;
        options.powerSource = std::make_shared<Platform::Device::FakePowerSource>();
        options.inputModes = inputModes;
        options.legacyAuthKeychain = std::make_shared<Platform::InMemorySecureStore>();
        shell = std::make_unique<Vantrel::AppShell>(std::move(options));
        engine = std::make_unique<QQmlApplicationEngine>();
        shell->load(*engine);
        if (!engine->rootObjects().isEmpty())
            window = qobject_cast<QQuickWindow *>(engine->rootObjects().constFirst());
    }
    ~App() {
        engine.reset();
        shell.reset();
        TestSupport::drainEvents();
    }

    std::shared_ptr<Settings::SettingsManager> settings() {
        return shell->container().resolve(Settings::settingsKey);
    }
    std::shared_ptr<Vantrel::ConversationContext> context() {
        return shell->container().resolve(Vantrel::conversationContextKey);
    }
    QString conversationId() { return context()->currentCoordinator()->conversation().id; }
    // Rename and Delete act on the conversations the history lists, which the repository's list
    // takes in a moment after the first reply.
    bool listed(const QString &conversationId) {
        const auto repository = shell->container().resolve(Tarvik::conversationRepositoryKey);
        const auto conversations = repository->conversations().get();
        return std::any_of(conversations.cbegin(), conversations.cend(),
                           [&](const Tarvik::Conversation &c) { return c.id == conversationId; });
    }
    Tarvik::MessageList messages() { return context()->currentCoordinator()->messages(); }
    // The history drawer's row of that conversation, once the list has made it.
    QQuickItem *historyRow(const QString &conversationId) const {
        for (QQuickItem *row : items(QStringLiteral("historyRow"))) {
            if (row->property("conversationId").toString() == conversationId)
                return row;
        }
        return nullptr;
    }

    // The items of that name in the window, popups included, by object and by visual parent (a
    // list's rows have only the latter).
    static void collect(QQuickItem *item, const QString &name, QList<QQuickItem *> &found) {
        if (item->objectName() == name && !found.contains(item))
            found << item;
        for (QQuickItem *child : item->childItems())
            collect(child, name, found);
    }
    QList<QQuickItem *> items(const QString &name) const {
        QList<QQuickItem *> found = window->findChildren<QQuickItem *>(name);
        collect(window->contentItem(), name, found);
        return found;
    }
    // The first shown item of that name, else the first of that name.
    QQuickItem *item(const QString &name) const {
        const auto found = items(name);
        for (QQuickItem *candidate : found) {
            if (candidate->isVisible() && candidate->window())
                return candidate;
        }
        return found.isEmpty() ? nullptr : found.first();
    }
    bool visible(const QString &name) const {
        QQuickItem *found = item(name);
        return found && found->isVisible() && found->window();
    }
    // Shown, and settled where a click would reach it: inside its popup (a menu, a sheet, an
    // alert), once that popup is open and has taken its size. A click before then may fall outside
    // the popup and close it.
    static bool ready(QQuickItem *target) {
        if (!target || !target->isVisible() || !target->window() || target->width() <= 0 ||
            target->height() <= 0)
            return false;
        QQuickItem *popupItem = target->parentItem();
        while (popupItem && !popupItem->inherits("QQuickPopupItem"))
            popupItem = popupItem->parentItem();
        if (!popupItem)
            return true;
        const auto sceneRect = [](QQuickItem *item) {
            return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        };
        return popupItem->parent()->property("opened").toBool() &&
               sceneRect(popupItem).contains(sceneRect(target));
    }
    bool ready(const QString &name) const { return ready(item(name)); }
    bool opened(const QString &popup) const {
        QObject *found = window->findChild<QObject *>(popup);
        return found && found->property("opened").toBool();
    }
    void click(QQuickItem *target, Qt::MouseButton button = Qt::LeftButton) const {
        QVERIFY(target);
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(window, button, {}, centre.toPoint());
    }
    void click(const QString &name) const { click(item(name)); }
    // The main menu opened from its button, and one of its items chosen once it has settled there.
    void choose(const QString &menuItem) const {
        click(QStringLiteral("menuButton"));
        QTRY_VERIFY_WITH_TIMEOUT(ready(menuItem), waitMs);
        click(menuItem);
    }
    void type(const QString &text) const {
        for (const QChar character : text)
            QTest::keyClick(window, character.toLatin1());
    }
    void send(const QString &prompt) const {
        click(QStringLiteral("composerField"));
        type(prompt);
        QTest::keyClick(window, Qt::Key_Return);
    }

    // The rows the list shows, and the kinds of the rendered items of the row of a message.
    int rows() const {
        QQuickItem *list = item(QStringLiteral("messageList"));
        return list ? list->property("count").toInt() : -1;
    }
    // The shown rows of a message, top first.
    QList<QQuickItem *> rowsOf(const QString &messageId) const {
        QQuickItem *list = item(QStringLiteral("messageList"));
        QQuickItem *content = list ? list->property("contentItem").value<QQuickItem *>() : nullptr;
        QList<QQuickItem *> found;
        if (!content)
            return found;
        for (QQuickItem *child : content->childItems()) {
            if (child->isVisible() && child->property("messageId").toString() == messageId)
                found << child;
        }
        std::sort(found.begin(), found.end(), [](QQuickItem *a, QQuickItem *b) { return a->y() < b->y(); });
        return found;
    }
    // The QML types of the items drawn in the list.
    static void collectTypes(QQuickItem *item, QStringList &types) {
        types << QString::fromLatin1(item->metaObject()->className()).section(u'_', 0, 0);
        for (QQuickItem *child : item->childItems())
            collectTypes(child, types);
    }
    QStringList drawnTypes() const {
        QStringList found;
        if (QQuickItem *list = item(QStringLiteral("messageList")))
            collectTypes(list, found);
        return found;
    }
    // A right click on the header of the message's row, unless its menu is up already; true once
    // the menu shows the entry of that title, ready for a click. The header, since a click on the
    // row's code block or table opens that item's own menu. The row may still be moving into place
    // after the list changed.
    bool openMenu(const QString &messageId, const QString &title) const {
        if (QQuickItem *entry = menuEntry(title))
            return ready(entry);
        const auto rows = rowsOf(messageId);
        if (!rows.isEmpty() && !rows.first()->parentItem()->parentItem()->property("moving").toBool())
            click(rows.first()->property("header").value<QQuickItem *>(), Qt::RightButton);
        return false;
    }
    // The entry of that title in the menu that a right click on the message's row opened.
    QQuickItem *menuEntry(const QString &title) const {
        for (QQuickItem *entry : items(QStringLiteral("menuEntry"))) {
            if (entry->isVisible() && entry->property("text").toString() == title)
                return entry;
        }
        return nullptr;
    }

    // The window, light and dark, when the test run asks for pictures.
    void picture(const QString &name) {
        const QString folder = qEnvironmentVariable("VANTREL_SCENE_DIR");
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        const auto settings = this->settings();
        const auto before = settings->preferredColorScheme();
        for (const auto scheme : {Settings::ColorSchemeSetting::light, Settings::ColorSchemeSetting::dark}) {
            settings->setPreferredColorScheme(scheme);
            TestSupport::drainEvents();
            QVERIFY(TestSupport::renderFrame(*window));
            const QString suffix = scheme == Settings::ColorSchemeSetting::dark ? "-dark" : "-light";
            QVERIFY(window->grabWindow().save(QDir(folder).filePath(name + suffix + ".png")));
        }
        settings->setPreferredColorScheme(before);
    }
};

} // namespace MainTesting
