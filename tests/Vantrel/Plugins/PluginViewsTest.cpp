// The plug-in screens rendered: the store cell's button in its four states (label, colour, one size,
// taps), the selection sheet's contents, marks, notice and "Browse", and the store's list without its
// fetch-more row while a refresh runs, and the store's alert with its long label readable.
#include "Support/Await.h"
#include "Support/RecordingLogger.h"
#include "Support/ScriptedPluginService.h"
#include "Support/TestMain.h"
#include "Support/TestWorld.h"
#include "Tarvik/ConversationCoordinatorFixture.h"
#include "Tarvik/DomainServices.h"
#include "Vantrel/SharedServices.h"
#include "Vantrel/UI/Plugins/PluginSelectionViewModel.h"
#include "Vantrel/UI/Plugins/PluginStoreViewModel.h"

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>

using PluginsTest::ScriptedPluginService;

namespace {

// The item of that name in root's tree of items (a list's rows are not its QObject children).
QQuickItem *namedChild(QQuickItem *root, const QString &name) {
    // The search starts with the item itself, goes depth first through the visual children, and
    // falls back to QObject children last. It returns null when nothing has the name, which lets
    // callers wait for a row that does not exist yet.
    if (root->objectName() == name)
        return root;
    for (QQuickItem *item : root->childItems())
        if (QQuickItem *found = namedChild(item, name))
            return found;
    // Catches objects that are owned by this item but are not among its visual children.
    return root->findChild<QQuickItem *>(name);
}

} // namespace

// The engine and window serve the whole class, while the services, models and view are made anew
// for each test. A test scripts the service, makes a model, puts a QML file into the window with
// show(), and then reads named items or sends mouse events.
class PluginViewsTest : public QObject {
    Q_OBJECT

    QQmlEngine engine;
    QQuickWindow window;
    // Declared after the engine and the window, so it is destroyed before them. The window's
    // content item is only its visual parent; ownership stays here.
    std::unique_ptr<QQuickItem> view;
    std::unique_ptr<TarvikTest::CoordinatorFixture> fixture;
    std::shared_ptr<ScriptedPluginService> service;
    // The app's services over stand-ins, each test's anew; the plug-in service is scripted.
    std::unique_ptr<TestSupport::TestWorld> world;
    // The selection shown, which outlives its view.
    std::unique_ptr<Vantrel::PluginSelectionViewModel> selection;

    // Loads one QML file from the resources into the shared window, replacing the previous view.
    // On a load error it prints the reason and returns null, which callers check with QVERIFY
    // before using the view.
    QQuickItem *show(const QString &file, const QVariantMap &properties) {
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Vantrel/") + file));
        // Initial properties are set before the component completes, so bindings and completion
        // handlers already see the view model or the cell's values.
        view.reset(qobject_cast<QQuickItem *>(component.createWithInitialProperties(properties)));
        if (!view) {
            qWarning() << component.errorString();
            return nullptr;
        }
        view->setParentItem(window.contentItem());
        view->setWidth(window.width());
        // A cell that brings its own height keeps it; a screen without one fills the window.
        if (view->height() <= 0)
            view->setHeight(window.height());
        return view.get();
    }
    void click(QQuickItem *item) {
        // Mouse events take window coordinates, so the item's rectangle is mapped through its
        // parents first. A row inside a list would otherwise be clicked at its local position.
        const QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        QTest::mouseClick(&window, Qt::LeftButton, {}, rect.center().toPoint());
    }
    // The returned pointer is owned by the selection member and stays valid until cleanup() or the
    // next call of this helper.
    Vantrel::PluginSelectionViewModel *makeSelection() {
        selection = std::make_unique<Vantrel::PluginSelectionViewModel>(
            Vantrel::PluginSelectionViewModel::Dependencies::resolve(world->container),
            fixture->coordinator(TarvikTest::newConversation()));
        PluginsTest::deliverQueuedCalls();
        return selection.get();
    }

private slots:
    void initTestCase() {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        window.resize(390, 844);
        window.show();
        // Mouse events and drawing need a window that is really on screen, so the class does not
        // start its tests before that.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
    void init() {
        fixture = std::make_unique<TarvikTest::CoordinatorFixture>();
        service = std::make_shared<ScriptedPluginService>();
        world = std::make_unique<TestSupport::TestWorld>();
        // The overrides must be made before makeSelection() resolves its dependencies from this
        // container.
        world->container.override(Tarvik::pluginServiceKey, service);
        world->container.override(Vantrel::logKey, std::make_shared<Logging::Log>(
                                                       std::make_shared<TestSupport::RecordingLogger>()));
        world->container.override(Vantrel::webInterfaceKey,
                                  std::make_shared<QUrl>(QStringLiteral("https://web.example/")));
    }
    // The view goes first because its bindings read the view model. Calls still waiting are then
    // ended and their queued turns run while the fixture and the world exist, and those two go
    // last.
    void cleanup() {
        view.reset();
        selection.reset();
        for (const auto &gate : service->gates)
            gate->fail();
        PluginsTest::deliverQueuedCalls();
        fixture.reset();
        world.reset();
    }

    void theStoreCellsButton_data() {
        QTest::addColumn<bool>("installed");
        QTest::addColumn<bool>("updating");
        // The name of the one item out of three that is expected to be opaque; the loop in the
        // test expects opacity 0 for the others.
        QTest::addColumn<QString>("shown"); // the label or spinner with opacity 1
        QTest::addColumn<bool>("blue");
        // Empty means that a tap sends neither signal, as in the two updating rows.
        QTest::addColumn<QString>("tap"); // the signal a tap sends, if any
        QTest::newRow("install") << false << false << "installLabel" << true << "installClicked";
        QTest::newRow("uninstall") << true << false << "uninstallLabel" << false << "uninstallClicked";
        // While updating, the spinner replaces the label, but the colour still follows the
        // installed state: blue here, grey when uninstalling.
        QTest::newRow("installing") << false << true << "installSpinner" << true << "";
        QTest::newRow("uninstalling") << true << true << "installSpinner" << false << "";
    }
    void theStoreCellsButton() {
        QFETCH(bool, installed);
        QFETCH(bool, updating);
        QFETCH(QString, shown);
        QFETCH(bool, blue);
        QFETCH(QString, tap);
        QQuickItem *cell = show(QStringLiteral("PluginStoreCell.qml"),
                                {{"name", "Weather Now"},
                                 {"pluginDescription", "Forecasts and current conditions for any place."},
                                 {"installed", installed},
                                 {"updating", updating}});
        QVERIFY(cell);
        for (const QString name : {"installLabel", "uninstallLabel", "installSpinner"})
            QCOMPARE(namedChild(cell, name)->opacity(), name == shown ? 1.0 : 0.0);
        QQuickItem *button = namedChild(cell, "installButton");
        // The button is disabled during an update, so a second tap cannot start another call.
        QCOMPARE(button->isEnabled(), !updating);
        const QColor colour = namedChild(cell, "installBackground")->property("color").value<QColor>();
        // A QColor built from an integer ignores the alpha bits, so both expected colours are
        // fully opaque.
        QCOMPARE(colour, blue ? QColor(0x1F6FEB) : QColor(0x8E8E93));

        // These signals are declared in QML and have no C++ member pointer, so the spies need the
        // string form.
        QSignalSpy install(cell, SIGNAL(installClicked()));
        QSignalSpy uninstall(cell, SIGNAL(uninstallClicked()));
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        click(button);
        QCOMPARE(install.size(), tap == "installClicked" ? 1 : 0);
        QCOMPARE(uninstall.size(), tap == "uninstallClicked" ? 1 : 0);
    }

    void theStoreCellsButtonKeepsOneSize() {
        QQuickItem *cell = show(QStringLiteral("PluginStoreCell.qml"), {{"name", "Recipe Box"}});
        QVERIFY(cell);
        QQuickItem *button = namedChild(cell, "installButton");
        // The size of the default state, neither installed nor updating, is the reference for the
        // others.
        const QSizeF size(button->width(), button->height());
        // The last pair returns to the starting state, so a size that changed on the way and did
        // not come back would be noticed too.
        const QList<std::pair<bool, bool>> states{{true, false}, {false, true}, {true, true}, {false, false}};
        for (const auto &[installed, updating] : states) {
            cell->setProperty("installed", installed);
            cell->setProperty("updating", updating);
            QCOMPARE(QSizeF(button->width(), button->height()), size);
        }
        // Guards the comparisons above: a button of zero width would have passed them.
        QVERIFY(size.width() > 0);
    }

    void pressingDarkensTheButton() {
        QQuickItem *cell = show(QStringLiteral("PluginStoreCell.qml"), {{"name", "Recipe Box"}});
        QVERIFY(cell);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QQuickItem *button = namedChild(cell, "installButton");
        const QPoint centre =
            button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint();
        QTest::mousePress(&window, Qt::LeftButton, {}, centre);
        // Checked right after the press with no waiting, so the shade has to appear at once rather
        // than fade in.
        QCOMPARE(namedChild(cell, "pressedShade")->opacity(), 0.1);
        // Released at the same point, so the button is no longer held down when the next test uses
        // the window.
        QTest::mouseRelease(&window, Qt::LeftButton, {}, centre);
        QCOMPARE(namedChild(cell, "pressedShade")->opacity(), 0.0);
    }

    void theSelectionSheetShowsMarksNoticeAndBrowse() {
        service->installed.set(PluginsTest::plugins({"a", "b", "c", "d"}));
        service->selected.set(PluginsTest::plugins({"a", "b", "c"}));
        service->reachedMax.set(true);
        auto *model = makeSelection();
        QQuickItem *sheet =
            show(QStringLiteral("PluginSelectionView.qml"), {{"viewModel", QVariant::fromValue(model)}});
        QVERIFY(sheet);
        QCOMPARE(service->calls, QStringList{"refreshInstalled"}); // each showing refreshes
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The refresh started by showing the sheet is still waiting, and the list is visible
        // regardless: existing rows take precedence over the spinner.
        QVERIFY(namedChild(sheet, "pluginList")->isVisible());
        QVERIFY(namedChild(sheet, "maximumNotice")->isVisible());
        QVERIFY(namedChild(sheet, "leadingButton")->isVisible());
        // The list creates its rows while the window runs, so the test waits until the last one
        // exists before clicking it.
        QTRY_VERIFY_WITH_TIMEOUT(namedChild(sheet, "row_d"), TestSupport::eventWaitMs);

        // A fourth row is refused and stays unmarked; nothing reaches the manager.
        service->calls.clear();
        click(namedChild(sheet, "row_d"));
        QVERIFY(service->calls.isEmpty());
        QVERIFY(!namedChild(sheet, "row_d")->property("selected").toBool());
        QVERIFY(namedChild(sheet, "row_c")->property("selected").toBool());

        // Deselecting goes to the manager, whose new selection lifts the notice.
        click(namedChild(sheet, "row_a"));
        QCOMPARE(service->calls, QStringList{"unselect a"});
        // The scripted service only records the call, so the test publishes the resulting
        // selection and the lifted maximum itself.
        service->selected.set(PluginsTest::plugins({"b", "c"}));
        service->reachedMax.set(false);
        PluginsTest::deliverQueuedCalls();
        QVERIFY(!namedChild(sheet, "maximumNotice")->isVisible());
    }

    void theSelectionSheetWithNothingInstalled() {
        auto *model = makeSelection();
        QQuickItem *sheet =
            show(QStringLiteral("PluginSelectionView.qml"), {{"viewModel", QVariant::fromValue(model)}});
        QVERIFY(sheet);
        // With no rows, the refresh that is still running shows as a spinner; the message appears
        // after it succeeds without bringing any plug-in.
        QVERIFY(namedChild(sheet, "listSpinner")->isVisible());
        service->nextGate()->succeed();
        PluginsTest::deliverQueuedCalls();
        QVERIFY(namedChild(sheet, "messageState")->isVisible());
        QCOMPARE(namedChild(sheet, "stateText")->property("text").toString(),
                 QStringLiteral("No plugins are currently installed."));
        QVERIFY(namedChild(sheet, "primaryStateButton")->isVisible());
        QVERIFY(!namedChild(sheet, "leadingButton")->isVisible()); // only "Close"
    }

    // "Open in Browser" is wider than half the alert: the buttons stack, each label within its button.
    void theStoresAlertStacksButtonsTooWideForARow() {
        // An oauth plug-in is one that requestInstall() refuses, which is what opens the alert.
        service->available.set({PluginsTest::plugin("p", Tarvik::Plugin::Auth::oauth)});
        auto *model = makeSelection();
        auto *store = model->pluginStoreViewModel();
        QQuickItem *sheet =
            show(QStringLiteral("PluginStoreView.qml"), {{"viewModel", QVariant::fromValue(store)}});
        QVERIFY(sheet);
        // The refresh that showing the store began is ended with the same list, so "p" is still
        // there when its install is requested.
        service->nextGate()->succeed(service->available.get());
        PluginsTest::deliverQueuedCalls();
        store->requestInstall("p");
        // A popup is not an item in the sheet's visual tree, so it is looked up as a QObject.
        QObject *alert = sheet->findChild<QObject *>(QStringLiteral("authRequiredAlert"));
        // A Qt popup reports opened only after its enter transition has ended, so the positions
        // read below are final.
        QTRY_VERIFY_WITH_TIMEOUT(alert && alert->property("opened").toBool(), TestSupport::eventWaitMs);
        auto *buttons = alert->property("contentItem").value<QQuickItem *>();
        QQuickItem *open = namedChild(buttons, QStringLiteral("alertButton_Open in Browser"));
        QQuickItem *cancel = namedChild(buttons, QStringLiteral("alertButton_Cancel"));
        QVERIFY(open && cancel);
        // Stacked means that "Cancel" begins at or below the lower edge of "Open in Browser"; side
        // by side, the two would share a y position.
        QVERIFY(cancel->y() >= open->y() + open->height());
        for (QQuickItem *button : {open, cancel}) {
            auto *label = button->property("contentItem").value<QQuickItem *>();
            // The implicit width is what the text needs without being shortened. It must be at
            // least 16 less than the button's width, so a button 200 wide takes a label of up to
            // 184.
            QVERIFY2(label->implicitWidth() <= button->width() - 16, qPrintable(button->objectName()));
        }
    }

    void theStoreHasNoFetchMoreRowWhileRefreshing() {
        service->available.set(PluginsTest::plugins({"a", "b"}));
        service->hasMoreAvailable.set(true);
        auto *model = makeSelection();
        auto *store = model->pluginStoreViewModel();
        PluginsTest::deliverQueuedCalls();
        QQuickItem *sheet =
            show(QStringLiteral("PluginStoreView.qml"), {{"viewModel", QVariant::fromValue(store)}});
        QVERIFY(sheet);
        // The service already reports a further page, yet no page is requested while the refresh
        // runs.
        QCOMPARE(service->calls, QStringList{"refreshAvailable"});
        QQuickItem *row = namedChild(sheet, "fetchMoreRow");
        // The row exists from the start and is merely hidden, so the same pointer can be watched
        // when it returns.
        QVERIFY(row && !row->isVisible());

        // The refresh ends: the row returns, is on screen, and asks for the next page once.
        service->nextGate()->succeed(PluginsTest::plugins({"a", "b"}));
        PluginsTest::deliverQueuedCalls();
        QTRY_VERIFY_WITH_TIMEOUT(row->isVisible(), TestSupport::eventWaitMs);
        // The whole list is compared: the row's request must come after the refresh, and a second
        // request seen by then would not match.
        QTRY_COMPARE_WITH_TIMEOUT(service->calls, (QStringList{"refreshAvailable", "fetchMoreAvailable"}),
                                  TestSupport::eventWaitMs);
    }
};

VANTREL_GUI_TEST_CLASS(PluginViewsTest)
#include "PluginViewsTest.moc"
