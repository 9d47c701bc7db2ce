// The debug screen rendered on its navigation stack: the ids and their Copy actions, the refresh
// token copied on a click, the environment picker and the experimental switch writing their
// preferences, the flag screen (a click stores an override and turns the name semibold; Reset) and
// the icon picker (the checkmark follows the service).
#include "DebugFixture.h"
#include "Support/Await.h"
#include "Support/Frames.h"
#include "Support/TestMain.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQuickTest/quicktest.h>

#include <functional>

using DebugTest::DebugServices;

namespace {

// The helpers below read the stack's depth, busy and currentItem. The model is a required
// property, so it has to be given when the item is created; setting it afterwards would be too
// late.
const QByteArray debugStackQml = R"(
import QtQuick
import QtQuick.Controls.Basic
import Vantrel

StackView {
    id: stack
    required property DebugViewModel model
    initialItem: DebugView { viewModel: stack.model }
}
)";

} // namespace

// Every test gets a new screen from init() and loses it in cleanup(). The helpers find rows by
// object name on the page shown at that moment, so the same name can be looked up again after a
// push or a pop.
class DebugViewTest : public QObject {
    Q_OBJECT

    std::unique_ptr<DebugServices> services;
    // Declared in order of dependence: if cleanup() stops early, the members are still destroyed
    // from the stack back to the services.
    std::unique_ptr<Vantrel::DebugViewModel> model;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<QQuickItem> stack;

    // After a push this is the new page, so rows of the page beneath are not found until it is
    // shown again.
    QQuickItem *top() const { return stack->property("currentItem").value<QQuickItem *>(); }
    // Items made by repeaters and popups have no object parent: the search follows the item tree.
    static void collect(QQuickItem *from, const std::function<bool(QQuickItem *)> &wanted,
                        QList<QQuickItem *> &found) {
        // Depth first, each item before its children, and the starting item itself is not tested.
        // The first match is therefore the first in tree order.
        for (QQuickItem *child : from->childItems()) {
            if (wanted(child))
                found << child;
            collect(child, wanted, found);
        }
    }
    QQuickItem *item(const QString &name) const {
        QList<QQuickItem *> found;
        collect(
            top(), [&](QQuickItem *it) { return it->objectName() == name; }, found);
        // Null when the page has no such item, since value(0) of an empty list is a default one.
        return found.value(0);
    }
    // The shown entry of an open menu with that text.
    QQuickItem *menuEntry(const QString &text) const {
        QList<QQuickItem *> found;
        // The search starts at the window's content item, because an open menu is not among the
        // children of the page.
        collect(
            window->contentItem(),
            [&](QQuickItem *it) {
                // A row can show the same text as an entry, as the environment row does with its
                // current choice. Requiring a checkable property tells the entry from such a
                // label, and visibility leaves out closed menus.
                return it->isVisible() && it->property("text").toString() == text &&
                       it->metaObject()->indexOfProperty("checkable") >= 0;
            },
            found);
        return found.value(0);
    }
    // Whether the menu of an entry has ended its opening transition and laid out its entries, so
    // that a click lands on the entry where it stays; or, with open false, has closed. A menu can be
    // opened while still sized for no entries (its list not laid out yet): a click on the entry
    // would then land outside the menu and close it.
    static bool menuOf(QQuickItem *entry, bool open) {
        const auto *menu = entry->property("menu").value<QObject *>();
        // An entry without a menu gives false for both questions, so neither wait can end on it.
        if (!menu || !open)
            return menu && !menu->property("visible").toBool();
        // The parent of the menu's content is the box that is drawn and takes clicks. The entry's
        // centre has to lie inside it in scene coordinates; a box still of height 0 contains no
        // point, so the wait goes on.
        const auto *content = menu->property("contentItem").value<QQuickItem *>();
        const QQuickItem *box = content ? content->parentItem() : nullptr;
        return menu->property("opened").toBool() && box &&
               box->mapRectToScene(QRectF(0, 0, box->width(), box->height()))
                   .contains(entry->mapToScene(QPointF(entry->width() / 2, entry->height() / 2)));
    }
    // A part of a row ("title", "value", "switch").
    static QQuickItem *part(QQuickItem *row, const QString &name) {
        // Only this row's items are searched, since parts carry the same names in every row.
        QList<QQuickItem *> found;
        collect(
            row, [&](QQuickItem *it) { return it->objectName() == name; }, found);
        return found.value(0);
    }
    // The row must be on the current page and have this part; the result of neither search is
    // checked for null.
    QString titleOf(const QString &row) const {
        return part(item(row), QStringLiteral("title"))->property("text").toString();
    }
    QString valueOf(const QString &row) const {
        return part(item(row), QStringLiteral("value"))->property("text").toString();
    }
    // Scrolls the row into view and clicks it.
    void click(const QString &name, Qt::MouseButton button = Qt::LeftButton) {
        QQuickItem *it = item(name);
        QVERIFY2(it, qPrintable(name));
        auto *list = top()->findChild<QQuickItem *>(QStringLiteral("settingsList"));
        // Measured against the list's content and not the window, so the result is the same
        // however far the list is scrolled already.
        const qreal y = it->mapToItem(list->childItems().first(), QPointF()).y();
        // Places the row 200 below the top of the list: a row at 620 scrolls to 420, while one at
        // 120 stays at 0 rather than going to -80.
        list->setProperty("contentY", std::max(0.0, y - 200));
        // The scrolled list has to be laid out before the centre is taken, or the click would go
        // to where the row was.
        QVERIFY(QQuickTest::qWaitForPolish(window.get()));
        const QPointF center = it->mapToScene(QPointF(it->width() / 2, it->height() / 2));
        QTest::mouseClick(window.get(), button, {}, center.toPoint());
    }
    // Waits for a newly pushed page to settle.
    bool pushed(int depth) {
        // The depth changes as soon as the transition starts, so busy is checked too: a click on a
        // page still sliding would miss. This also serves for going back, with the smaller depth.
        return QTest::qWaitFor(
            [&] { return stack->property("depth").toInt() == depth && !stack->property("busy").toBool(); },
            TestSupport::eventWaitMs);
    }

private slots:
    // Rendering in software needs no graphics hardware. It must be chosen before the first window
    // is made, hence once for the whole class.
    void initTestCase() { QQuickWindow::setGraphicsApi(QSGRendererInterface::Software); }
    void init() {
        services = std::make_unique<DebugServices>();
        // Signed in with a user id but no second id, so that one screen shows both an id and the
        // placeholder.
        services->signIn(QStringLiteral("user-7Qm2"), std::nullopt);
        services->session->storedToken = QStringLiteral("rt-Kd93hZ");
        model = services->model();
        engine = std::make_unique<QQmlEngine>();
        // Lets the engine find the Vantrel module among the compiled-in resources; it has to be
        // set before the component's imports are resolved.
        engine->addImportPath(QStringLiteral("qrc:/"));
        window = std::make_unique<QQuickWindow>();
        window->resize(390, 844);
        QQmlComponent component(engine.get());
        component.setData(debugStackQml, QUrl(QStringLiteral("qrc:/DebugStack.qml")));
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        stack.reset(qobject_cast<QQuickItem *>(component.createWithInitialProperties(
            {{QStringLiteral("model"), QVariant::fromValue(model.get())}})));
        QVERIFY2(stack, qPrintable(component.errorString()));
        // This sets the visual parent only. The item is still owned by the unique_ptr, which lets
        // cleanup() destroy it before the window.
        stack->setParentItem(window->contentItem());
        stack->setSize(window->size());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QVERIFY(QQuickTest::qWaitForPolish(window.get()));
    }
    void cleanup() {
        // The screen goes first, while the model its bindings read and the window that draws the
        // next frame are both alive.
        stack.reset();
        // A frame without the screen frees the textures of its pictures.
        QVERIFY(TestSupport::renderFrame(*window));
        // The rest follows in order of use: the window, the engine that made the items, the model
        // they showed, then the services behind the model.
        window.reset();
        engine.reset();
        model.reset();
        services.reset();
    }

    void idsShowAndCopyThemselves() {
        QCOMPARE(valueOf("userIdRow"), QStringLiteral("user-7Qm2"));
        QCOMPARE(valueOf("auth0IdRow"), QStringLiteral("ID missing!"));
        QCOMPARE(valueOf("deviceIdRow"), QStringLiteral("DEVICE-1"));
        // One row has an id and the other only the placeholder; the writes compared after the loop
        // show that the second copies an empty string.
        for (const QString &row : {QStringLiteral("userIdRow"), QStringLiteral("auth0IdRow")}) {
            click(row, Qt::RightButton);
            QQuickItem *copy = nullptr;
            QVERIFY(QTest::qWaitFor([&] { return (copy = menuEntry(QStringLiteral("Copy"))) != nullptr; },
                                    TestSupport::eventWaitMs));
            QTRY_VERIFY_WITH_TIMEOUT(menuOf(copy, true), TestSupport::eventWaitMs);
            // Counted before the click, so each round waits for exactly one more write than it
            // started with.
            const qsizetype writes = services->pasteboard->writes.size();
            QTest::mouseClick(window.get(), Qt::LeftButton, {},
                              copy->mapToScene(QPointF(copy->width() / 2, copy->height() / 2)).toPoint());
            QTRY_COMPARE_WITH_TIMEOUT(services->pasteboard->writes.size(), writes + 1,
                                      TestSupport::eventWaitMs);
            // The menu must be gone before the next round, or the search for "Copy" would find
            // this row's entry again instead of the next row's.
            QTRY_VERIFY_WITH_TIMEOUT(menuOf(copy, false), TestSupport::eventWaitMs);
        }
        QCOMPARE(services->pasteboard->writes, (QStringList{"user-7Qm2", ""}));
        // Building the screen and copying the ids has not touched the token; only the click below
        // reads it, and once.
        QCOMPARE(services->session->refreshTokenReads, 0);

        click("copyRefreshTokenRow");
        QTRY_COMPARE_WITH_TIMEOUT(services->pasteboard->text(), QStringLiteral("rt-Kd93hZ"),
                                  TestSupport::eventWaitMs);
        QCOMPARE(services->session->refreshTokenReads, 1);
    }

    void choicesWriteTheirPreferences() {
        QCOMPARE(valueOf("environmentRow"), QStringLiteral("production"));
        // Opens the picker and clicks an entry, giving false if the entry never appears or its
        // menu never settles. It does not wait for the effect, so callers wait for the preference
        // or for the menu to close.
        const auto choose = [&](const QString &text) {
            click("environmentRow");
            QQuickItem *entry = nullptr;
            if (!QTest::qWaitFor([&] { return (entry = menuEntry(text)) != nullptr; },
                                 TestSupport::eventWaitMs))
                return false;
            if (!QTest::qWaitFor([&] { return menuOf(entry, true); }, TestSupport::eventWaitMs))
                return false;
            QTest::mouseClick(window.get(), Qt::LeftButton, {},
                              entry->mapToScene(QPointF(entry->width() / 2, entry->height() / 2)).toPoint());
            return true;
        };
        QVERIFY(choose(QStringLiteral("staging")));
        QTRY_COMPARE_WITH_TIMEOUT(services->settings->customBaseURL(),
                                  std::optional(DebugServices::staging()), TestSupport::eventWaitMs);
        // The row shows the choice just made, although the running client keeps the URL it was
        // made with.
        QCOMPARE(valueOf("environmentRow"), QStringLiteral("staging"));

        click("experimentalInterfaceRow");
        QTRY_VERIFY_WITH_TIMEOUT(services->settings->experimentalInterfaceEnabled(),
                                 TestSupport::eventWaitMs);
        QVERIFY(item("experimentalInterfaceRow")
                    ->findChild<QQuickItem *>("switch")
                    ->property("checked")
                    .toBool());

        // The current choice chosen again stays checked, the only one: a tap does not toggle an entry.
        QVERIFY(choose(QStringLiteral("staging")));
        // The old menu has to close first; otherwise the wait after the next click would be met at
        // once by an entry of the menu that is going away.
        QVERIFY(
            QTest::qWaitFor([&] { return !menuEntry(QStringLiteral("staging")); }, TestSupport::eventWaitMs));
        click("environmentRow");
        QVERIFY(QTest::qWaitFor([&] { return menuEntry(QStringLiteral("staging")) != nullptr; },
                                TestSupport::eventWaitMs));
        // All four entries are checked, not just the chosen one, so a second mark left on another
        // entry would fail here.
        for (const QString option : {"production", "staging", "localhost", "unknown"})
            QCOMPARE(menuEntry(option)->property("checked").toBool(), option == QLatin1String("staging"));
    }

    void theFlagScreenStoresOverrides() {
        click("featureFlagsRow");
        QVERIFY(pushed(2));
        QVERIFY(item("flag_tools3"));
        QCOMPARE(titleOf("flag_tools3"), QStringLiteral("tools3"));
        // The row is looked up on every call, so the weight is that of the row now on the page
        // even if the list has rebuilt it.
        auto weight = [&](const QString &row) {
            return item(row)
                ->findChild<QQuickItem *>(QStringLiteral("title"))
                ->property("font")
                .value<QFont>()
                .weight();
        };
        // Normal weight means that no override is stored. This is the starting point that Reset
        // must bring back.
        QCOMPARE(weight("flag_tools3"), QFont::Normal);
        click("flag_tools3");
        QTRY_COMPARE_WITH_TIMEOUT(weight("flag_tools3"), QFont::DemiBold, TestSupport::eventWaitMs);
        // The override is checked in the manager itself as well as on the switch, so the screen
        // and the stored state are known to agree.
        QVERIFY(services->remoteFlags->boolFor(Flagpole::RemoteFeatureFlagKey::tools3));
        QVERIFY(part(item("flag_tools3"), "switch")->property("checked").toBool());

        click("actionButton");
        QTRY_COMPARE_WITH_TIMEOUT(weight("flag_tools3"), QFont::Normal, TestSupport::eventWaitMs);
        // Both flag managers report into this one list, which starts empty for each test, so the
        // count takes in everything tracked through the click and the Reset.
        QCOMPARE(services->flagEvents->size(), 21);
        click("backButton");
        QVERIFY(pushed(1));
    }

    void theIconPickerFollowsTheService() {
        click("changeIconRow");
        QVERIFY(pushed(2));
        QVERIFY(item("icon_AppIcon"));
        // Each row spans the card, the window's width less the card's margins.
        QTRY_COMPARE_WITH_TIMEOUT(item("icon_AppIcon")->width(), 390.0 - 2 * 16, TestSupport::eventWaitMs);
        // Gives the names of the rows whose checkmark is visible, so comparing with a list of one
        // also proves that no other row is marked.
        auto checked = [&] {
            QStringList names;
            QList<QQuickItem *> marks;
            collect(
                top(), [](QQuickItem *it) { return it->objectName() == u"checkmark" && it->isVisible(); },
                marks);
            // The checkmark sits two levels below its row, and the row carries the name. If the
            // nesting in the row changes, this has to change with it.
            for (QQuickItem *mark : marks)
                names << mark->parentItem()->parentItem()->objectName();
            return names;
        };
        // The service has no alternate icon set at the start, and that shows as the mark on the
        // default icon's row.
        QCOMPARE(checked(), QStringList{"icon_AppIcon"});
        services->icons->refuses = true;
        // The signal is raised directly instead of by a mouse click, so the row need not be
        // scrolled into view.
        QVERIFY(QMetaObject::invokeMethod(item("icon_AppIcon-NewCircle"), "clicked"));
        QTRY_COMPARE_WITH_TIMEOUT(services->icons->requests.size(), 1, TestSupport::eventWaitMs);
        // The refusal comes back on a posted turn.
        TestSupport::drainEvents();
        // The service recorded the request and then threw without changing its icon, so the mark
        // must not have moved to the refused one.
        QCOMPARE(checked(), QStringList{"icon_AppIcon"});
        services->icons->refuses = false;
        // This request is accepted, and the mark moves: the old row loses it and the new one gains
        // it.
        QVERIFY(QMetaObject::invokeMethod(item("icon_AppIcon-Lighthouse"), "clicked"));
        QTRY_COMPARE_WITH_TIMEOUT(checked(), QStringList{"icon_AppIcon-Lighthouse"},
                                  TestSupport::eventWaitMs);
    }
};

VANTREL_GUI_TEST_CLASS(DebugViewTest)
#include "DebugViewTest.moc"
