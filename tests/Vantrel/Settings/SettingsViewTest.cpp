// The settings sheet over its real model: which sections show for which switches and states, the
// haptics row while the device saves power, the maker's pages handed to the link policy, the close
// button, and Sign out, which signs out at once and closes the sheet.
#include "SettingsFixture.h"
#include "Support/TestMain.h"
#include "TVKMarkdown/Views/LinkPolicy.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtQuickTest/quicktest.h>

class SettingsViewTest : public QObject {
    Q_OBJECT

    std::unique_ptr<SettingsTest::SettingsServices> services;
    std::unique_ptr<Vantrel::SettingsViewModel> model;
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> sheet;
    QList<QUrl> opened;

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
        QTRY_VERIFY(shows("signOutRow"));
    }

private slots:
    void initTestCase() {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        // Tall enough that every row of the list is on screen.
        window.resize(390, 1500);
        window.show();
    }
    void init() {
        services = std::make_unique<SettingsTest::SettingsServices>();
        opened.clear();
        TVKMarkdown::LinkPolicy::shared().setOpener([this](const QUrl &url) { opened << url; });
    }
    void cleanup() {
        sheet.reset();
        model.reset();
        services.reset();
        TVKMarkdown::LinkPolicy::shared().setOpener({});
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
        QTRY_VERIFY(shows("debugSection"));
    }

    void savingPowerHoldsTheHapticsSwitchOff() {
        services->settings->setHapticsEnabled(true);
        services->power->set({0.1f, false});
        show();
        QQuickItem *haptics = item("hapticsRow");
        QTRY_VERIFY(!haptics->isEnabled());
        QCOMPARE(haptics->property("isOn").toBool(), false);
        click("hapticsRow");
        QVERIFY(services->events->size() == 1); // the navigation event alone
        QCOMPARE(services->settings->hapticsEnabled(), true);

        services->power->set({0.9f, false});
        QTRY_VERIFY(haptics->isEnabled());
        QCOMPARE(haptics->property("isOn").toBool(), true);
        click("hapticsRow");
        QCOMPARE(services->settings->hapticsEnabled(), false);
    }

    void theMakersPagesOpenThroughTheLinkPolicy() {
        show();
        for (const char *row : {"helpCenterRow", "termsRow", "privacyRow"}) {
            const qsizetype before = opened.size();
            click(row);
            QTRY_COMPARE(opened.size(), before + 1);
        }
        const auto &pages = services->deployment;
        QCOMPARE(opened, (QList<QUrl>{pages.helpCenterURL, pages.termsOfUseURL, pages.privacyPolicyURL}));
    }

    void signingOutClosesTheSheetOnceTheSessionEnds() {
        services->session->state.set(Auth::AuthState::token(QStringLiteral("access")));
        show();
        QTRY_VERIFY(model->isLoggedIn());
        QSignalSpy close(sheet.get(), SIGNAL(closeClicked()));
        click("signOutRow");
        QTRY_COMPARE(close.size(), 1);
        QCOMPARE(services->session->logouts, 1);
    }

    void theCloseButtonAsksToClose() {
        show();
        QSignalSpy close(sheet.get(), SIGNAL(closeClicked()));
        click("actionButton");
        QCOMPARE(close.size(), 1);
    }
};

VANTREL_GUI_TEST_CLASS(SettingsViewTest)
#include "SettingsViewTest.moc"
