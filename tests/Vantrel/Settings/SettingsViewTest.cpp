// The settings sheet over its real model: which sections show for which switches and states, the
// haptics row while the device saves power, the maker's pages handed to the link policy, the close
// button, Sign out, which signs out at once and closes the sheet, and the language picker, which
// opens with the chosen language in view, takes a choice at once and scrolls wherever its menu cuts
// it; at a desktop's size nothing of the list shows outside the sheet.
#include "SettingsFixture.h"
#include "Support/Await.h"
#include "Support/Frames.h"
#include "Support/TestMain.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QWheelEvent>
#include <QtQuickTest/quicktest.h>

class SettingsViewTest : public QObject {
    Q_OBJECT

    std::unique_ptr<SettingsTest::SettingsServices> services;
    std::unique_ptr<Vantrel::SettingsViewModel> model;
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> sheet;

    // A window of a phone's height, where the languages' menu is taller than the window.
    static constexpr QSize phoneWindow{390, 844};
    // Tall enough that every row of the list is on screen.
    static constexpr QSize tallWindow{390, 1500};

    QQuickItem *item(const char *name) const { return sheet->findChild<QQuickItem *>(QLatin1String(name)); }
    bool shows(const char *name) const {
        QQuickItem *it = item(name);
        return it && it->isVisible();
    }
    void click(const char *name) {
        // Clicked where the settled layout puts it.
        QVERIFY(QQuickTest::qWaitForPolish(&window));
        QQuickItem *it = item(name);
        QVERIFY2(it, name);
        const QRectF rect = it->mapRectToScene(QRectF(0, 0, it->width(), it->height()));
        QTest::mouseClick(&window, Qt::LeftButton, {}, rect.center().toPoint());
    }
    static QRectF sceneRect(QQuickItem *it) {
        return it->mapRectToScene(QRectF(0, 0, it->width(), it->height()));
    }
    static QQuickItem *entry(QObject *menu, int index) {
        QQuickItem *it = nullptr;
        QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem *, it), Q_ARG(int, index));
        return it;
    }
    // The language picker's menu, opened and settled, and its list.
    void openLanguagePicker(QObject *&menu, QQuickItem *&list) {
        QQuickItem *row = item("languageRow");
        menu = row->findChild<QObject *>(QStringLiteral("pickerMenu"));
        QVERIFY(menu);
        // Opened straight from the row's signal, on a list never laid out before: the menu may take
        // its height only after it reports itself open.
        QMetaObject::invokeMethod(row, "clicked");
        QTRY_VERIFY_WITH_TIMEOUT(menu->property("opened").toBool(), TestSupport::eventWaitMs);
        QVERIFY(QQuickTest::qWaitForPolish(&window));
        list = qobject_cast<QQuickItem *>(menu->property("contentItem").value<QObject *>());
        QVERIFY(list);
    }
    // The sheet over a model made now, from the services as the test has set them, in a window
    // that size.
    void show(QSize size) {
        window.resize(size);
        QTRY_COMPARE_WITH_TIMEOUT(window.size(), size, TestSupport::eventWaitMs);
        show();
    }
    // The sheet over a model made now, from the services as the test has set them.
    void show() {
        model = services->model();
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Vantrel/SettingsView.qml")));
        sheet.reset(qobject_cast<QQuickItem *>(component.createWithInitialProperties(
            {{QStringLiteral("viewModel"), QVariant::fromValue(model.get())},
             {QStringLiteral("parent"), QVariant::fromValue(window.contentItem())}})));
        QVERIFY2(sheet, qPrintable(component.errorString()));
        sheet->setSize(window.size());
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY_WITH_TIMEOUT(shows("signOutRow"), TestSupport::eventWaitMs);
    }

private slots:
    void initTestCase() {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        window.resize(tallWindow);
        window.show();
    }
    void init() { services = std::make_unique<SettingsTest::SettingsServices>(); }
    void cleanup() {
        window.resize(tallWindow);
        sheet.reset();
        model.reset();
        services.reset();
    }

    void theOptionalSectionsFollowTheirSwitchesAndTheUser() {
        show();
        QVERIFY(!shows("chatSection"));
        QVERIFY(shows("speechSection"));
        QVERIFY(!shows("debugSection"));
        QVERIFY(shows("hapticsRow"));
        sheet.reset();

        services->setRemote(Flagpole::RemoteFeatureFlagKey::promptSuggestions, true);
        services->setRemote(Flagpole::RemoteFeatureFlagKey::disableVeliskLanguageSelection, true);
        services->signIn(QStringLiteral("ada@staff.example"));
        show();
        QVERIFY(shows("chatSection"));
        QVERIFY(!shows("speechSection"));
        QTRY_VERIFY_WITH_TIMEOUT(shows("debugSection"), TestSupport::eventWaitMs);
    }

    void savingPowerHoldsTheHapticsSwitchOff() {
        services->settings->setHapticsEnabled(true);
        services->power->set({0.1f, false});
        show();
        QQuickItem *haptics = item("hapticsRow");
        QTRY_VERIFY_WITH_TIMEOUT(!haptics->isEnabled(), TestSupport::eventWaitMs);
        QCOMPARE(haptics->property("isOn").toBool(), false);
        click("hapticsRow");
        QVERIFY(services->events->size() == 1); // the navigation event alone
        QCOMPARE(services->settings->hapticsEnabled(), true);

        services->power->set({0.9f, false});
        QTRY_VERIFY_WITH_TIMEOUT(haptics->isEnabled(), TestSupport::eventWaitMs);
        QCOMPARE(haptics->property("isOn").toBool(), true);
        click("hapticsRow");
        QCOMPARE(services->settings->hapticsEnabled(), false);
    }

    void theMakersPagesOpenThroughTheLinkPolicy() {
        show();
        for (const char *row : {"helpCenterRow", "termsRow", "privacyRow"}) {
            const qsizetype before = services->opened.size();
            click(row);
            QTRY_COMPARE_WITH_TIMEOUT(services->opened.size(), before + 1, TestSupport::eventWaitMs);
        }
        const auto &pages = services->deployment;
        QCOMPARE(services->opened,
                 (QList<QUrl>{pages.helpCenterURL, pages.termsOfUseURL, pages.privacyPolicyURL}));
    }

    void signingOutClosesTheSheetOnceTheSessionEnds() {
        services->session->state.set(Auth::AuthState::token(QStringLiteral("access")));
        show();
        QTRY_VERIFY_WITH_TIMEOUT(model->isLoggedIn(), TestSupport::eventWaitMs);
        QSignalSpy close(sheet.get(), SIGNAL(closeClicked()));
        click("signOutRow");
        QTRY_COMPARE_WITH_TIMEOUT(close.size(), 1, TestSupport::eventWaitMs);
        QCOMPARE(services->session->logouts, 1);
    }

    void theCloseButtonAsksToClose() {
        show();
        QSignalSpy close(sheet.get(), SIGNAL(closeClicked()));
        click("actionButton");
        QCOMPARE(close.size(), 1);
    }

    // Languages in the list's order (Auto-Detect first, then by name): one that shows from the top,
    // one below the menu's fold and the last.
    void theLanguagePickerOpensAtTheChoiceAndTakesANewOne_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("atTop");
        QTest::addColumn<bool>("centred");
        QTest::newRow("first") << "auto" << true << false;
        QTest::newRow("shown from the top") << "da" << true << false;
        QTest::newRow("below the fold") << "it" << false << true;
        QTest::newRow("last") << "vi" << false << false;
    }
    void theLanguagePickerOpensAtTheChoiceAndTakesANewOne() {
        QFETCH(QString, code);
        QFETCH(bool, atTop);
        QFETCH(bool, centred);
        services->settings->setVeliskLanguageCode(code);
        show(phoneWindow);
        const int chosen = model->languageIndex();
        QVERIFY(chosen >= 0);
        QObject *menu = nullptr;
        QQuickItem *list = nullptr;
        openLanguagePicker(menu, list);
        if (QTest::currentTestFailed())
            return;
        // The list's area on screen, give or take the rounding of a mapped rectangle.
        const QRectF shown = sceneRect(list).adjusted(-0.5, -0.5, 0.5, 0.5);
        QVERIFY2(QRectF(QPointF(), window.size()).contains(shown), "the menu is cut by the window");
        QVERIFY2(list->property("contentHeight").toReal() > list->height(), "the languages fit the menu");

        QQuickItem *checked = entry(menu, chosen);
        QVERIFY(checked && checked->property("checked").toBool());
        const QRectF checkedRect = sceneRect(checked);
        QVERIFY2(shown.contains(checkedRect), "the chosen language is out of view");
        QCOMPARE(list->property("atYBeginning").toBool(), atTop);
        if (centred)
            QVERIFY(qAbs(checkedRect.center().y() - shown.center().y()) < checked->height());
        // Wherever it opened, the list scrolls (towards its end, or back from there).
        const qreal openedAt = list->property("contentY").toReal();
        const bool atEnd = list->property("atYEnd").toBool();
        const QPointF middle = shown.center();
        QWheelEvent wheel(middle, window.mapToGlobal(middle), {}, {0, atEnd ? 120 : -120}, Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QGuiApplication::sendEvent(&window, &wheel);
        QTRY_VERIFY(list->property("contentY").toReal() != openedAt);
        QMetaObject::invokeMethod(list, "cancelFlick");
        list->setProperty("contentY", openedAt);

        // A neighbour, in view beside the chosen one, is taken at once and closes the menu.
        const int next = chosen + 1 < model->languageNames().size() ? chosen + 1 : chosen - 1;
        const QRectF nextRect = sceneRect(entry(menu, next));
        QVERIFY(shown.contains(nextRect));
        QTest::mouseClick(&window, Qt::LeftButton, {}, nextRect.center().toPoint());
        QTRY_VERIFY_WITH_TIMEOUT(!menu->property("visible").toBool(), TestSupport::eventWaitMs);
        QCOMPARE(model->languageIndex(), next);
        QCOMPARE(item("languageRow")->property("value").toString(), model->languageNames().at(next));
        QCOMPARE(services->settings->veliskLanguageCode(), model->selectedVeliskLanguageCode());
    }

    // A window just taller than the whole list, where the menu, held its margins off the window's
    // edges, cuts the list's end by less than a margin: the list still scrolls there.
    void aListTheMenusMarginsCutStillScrolls() {
        show(phoneWindow);
        QObject *menu = nullptr;
        QQuickItem *list = nullptr;
        openLanguagePicker(menu, list);
        if (QTest::currentTestFailed())
            return;
        // The height the whole menu needs, and a margin more.
        const qreal height = list->property("contentHeight").toReal() +
                             menu->property("topPadding").toReal() +
                             menu->property("bottomPadding").toReal() + menu->property("margins").toReal();
        QMetaObject::invokeMethod(menu, "close");
        QTRY_VERIFY_WITH_TIMEOUT(!menu->property("visible").toBool(), TestSupport::eventWaitMs);
        sheet.reset();

        show({phoneWindow.width(), int(height)});
        openLanguagePicker(menu, list);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(list->property("contentHeight").toReal() > list->height());
        QVERIFY(list->property("atYBeginning").toBool());
        const QPointF at = sceneRect(list).center();
        QWheelEvent wheel(at, window.mapToGlobal(at), {}, {0, -120}, Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QGuiApplication::sendEvent(&window, &wheel);
        QTRY_VERIFY_WITH_TIMEOUT(list->property("atYEnd").toBool(), TestSupport::eventWaitMs);
    }

    // At a desktop's size the sheet is a dialog in the middle of the window, shorter than its list:
    // the rows below its edge, their symbols too, leave the window around it as it was.
    void nothingOfTheListShowsOutsideTheSheetAtADesktopSize() {
        show(QSize(1280, 860));
        const QRectF dialog(370, 120, 540, 620);
        sheet->setPosition(dialog.topLeft());
        sheet->setSize(dialog.size());
        QVERIFY(QQuickTest::qWaitForPolish(&window));
        QVERIFY(sceneRect(item("signOutRow")).top() > dialog.bottom()); // a row out of the sheet
        QVERIFY(TestSupport::renderFrame(window));

        const QImage picture = window.grabWindow();
        const qreal ratio = window.devicePixelRatio();
        const QRect inside = QRectF(dialog.topLeft() * ratio, dialog.size() * ratio).toAlignedRect();
        const QRgb around = picture.pixel(0, 0);
        int drawnOutside = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                drawnOutside += !inside.contains(x, y) && picture.pixel(x, y) != around;
        QCOMPARE(drawnOutside, 0);
    }
};

VANTREL_GUI_TEST_CLASS(SettingsViewTest)
#include "SettingsViewTest.moc"
