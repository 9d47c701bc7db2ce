#pragma once
// The main screen rendered in a window over its real view models on the main fixture, for the tests
// that act on it through mouse and key events.
#include "MainFixture.h"
#include "Support/Await.h"
#include "Support/FakeConversationMessages.h"
#include "Vantrel/UI/MessageList/MessagesConversation.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace MainTest {

inline QObject *findIn(QObject *root, const QString &name) {
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    return root->findChild<QObject *>(name);
}

// The main screen in a window of the given size, over a view model built on the fixture. The
// conversation area shows the stand-in list of the conversation.
struct RenderedMainScreen {
    MainFixture f;
    TestSupport::FakeConversationMessages messages;
    std::unique_ptr<Vantrel::ConversationRootViewModel> root;
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> screen;

    RenderedMainScreen() {
        f.transport->route(QStringLiteral("/conversations"),
                           QByteArray(R"({"items": [], "total": 0, "limit": 20, "offset": 0})"));
        // The disclosures cover the screen on a first run; most tests start after it.
        f.settings->setSeenDisclosures(true);
    }

    void build() {
        f.services.override(Vantrel::messagesViewModelFactoryKey,
                            std::make_shared<Vantrel::ConversationViewModel::MessagesViewModelFactory>(
                                [this](const Vantrel::ConversationViewModel::CoordinatorPtr &coordinator) {
                                    return new Vantrel::ConversationMessages(
                                        messages.dependencies(),
                                        Vantrel::MessagesConversation::of(coordinator));
                                }));
        root = std::make_unique<Vantrel::ConversationRootViewModel>(f.rootDependencies());
    }

    // Placed in the window before it completes, as in the app; or after, as a view does with its root.
    bool open(QSize size = {390, 844}, bool placedFirst = true) {
        if (!root)
            build();
        engine.addImportPath(QStringLiteral("qrc:/"));
        window.resize(size);
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Vantrel/ConversationRootView.qml")));
        if (!component.isReady()) {
            qWarning().noquote() << component.errorString();
            return false;
        }
        QObject *object = component.beginCreate(engine.rootContext());
        component.setInitialProperties(object,
                                       {{QStringLiteral("viewModel"), QVariant::fromValue(root.get())}});
        screen.reset(qobject_cast<QQuickItem *>(object));
        if (!screen)
            return false;
        if (placedFirst)
            screen->setParentItem(window.contentItem());
        component.completeCreate();
        screen->setParentItem(window.contentItem());
        screen->setSize(size);
        window.show();
        window.requestActivate();
        return QTest::qWaitForWindowActive(&window);
    }

    QObject *object(const QString &name) const {
        if (QObject *found = findIn(screen.get(), name))
            return found;
        return findIn(window.contentItem(), name);
    }
    QQuickItem *item(const QString &name) const { return qobject_cast<QQuickItem *>(object(name)); }
    bool isOpen(const QString &name) const {
        QObject *popup = object(name);
        return popup && popup->property("opened").toBool();
    }
    bool isShut(const QString &name) const {
        QObject *popup = object(name);
        return popup && !popup->property("visible").toBool();
    }
    bool isShown(const QString &name) const {
        QQuickItem *it = item(name);
        return it && it->isVisible() && it->height() > 0;
    }
    QRectF sceneRect(QQuickItem *it) const {
        return it->mapRectToScene(QRectF(0, 0, it->width(), it->height()));
    }
    void click(QQuickItem *it) {
        QVERIFY(it);
        QTest::mouseClick(&window, Qt::LeftButton, {}, sceneRect(it).center().toPoint());
    }
    void click(const QString &name) { click(item(name)); }

    // The menu has its full height as soon as it is open, before any frame: every item lies within
    // it, so a click on an item never falls outside the menu and closes it instead.
    void openMenu() {
        click(QStringLiteral("menuButton"));
        QVERIFY(isOpen(QStringLiteral("menu")));
        auto *content = object(QStringLiteral("menu"))->property("contentItem").value<QQuickItem *>();
        const QRectF menuRect = sceneRect(content->parentItem());
        for (const QString &name :
             {QStringLiteral("threadHeader"), QStringLiteral("renameItem"), QStringLiteral("deleteItem"),
              QStringLiteral("historyItem"), QStringLiteral("settingsItem"), QStringLiteral("newChatItem")}) {
            if (isShown(name))
                QVERIFY2(menuRect.contains(sceneRect(item(name))), qPrintable(name));
        }
    }
    // The history, opened from the menu.
    void openHistory() {
        openMenu();
        click(QStringLiteral("historyItem"));
        QTRY_VERIFY_WITH_TIMEOUT(isOpen(QStringLiteral("history")), TestSupport::eventWaitMs);
    }
    // A button of an alert, by its text.
    QQuickItem *alertButton(const QString &alertName, const QString &text) const {
        QObject *alert = object(alertName);
        return alert ? buttonIn(alert->property("contentItem").value<QQuickItem *>(), text) : nullptr;
    }
    static QQuickItem *buttonIn(QQuickItem *root, const QString &text) {
        if (!root)
            return nullptr;
        if (root->objectName() == QStringLiteral("alertButton_") + text)
            return root;
        for (QQuickItem *child : root->childItems()) {
            if (QQuickItem *found = buttonIn(child, text))
                return found;
        }
        return nullptr;
    }

    // The current conversation, stored and titled "Trip", with the models loaded.
    void storeTrip() {
        f.transport->route(QStringLiteral("/conversation/R-1"), QByteArray("{\"success\": true}"));
        const auto stored = f.storedConversation(QStringLiteral("C-1"), QStringLiteral("R-1"));
        const auto coordinator = f.provider->coordinator(stored);
        f.context->setCurrentCoordinator(coordinator);
        TestSupport::awaitTask(coordinator->update(QStringLiteral("Trip")));
        f.loadModels();
    }
};

} // namespace MainTest
