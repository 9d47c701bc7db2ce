// The settings sheet: its close button, and the sign-out offered until one is
// under way.
#include "Support/TestMain.h"
#include "Vantrel/UI/Settings/SettingsViewModel.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>

class SettingsViewTest : public QObject {
    Q_OBJECT

    Platform::Container container;
    Vantrel::SettingsViewModel model{Vantrel::SettingsViewModel::Dependencies::resolve(container)};
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> sheet;

    QQuickItem *item(const char *name) const { return sheet->findChild<QQuickItem *>(QLatin1String(name)); }
    void click(const char *name) {
        QQuickItem *it = item(name);
        QVERIFY(it);
        const QRectF rect = it->mapRectToScene(QRectF(0, 0, it->width(), it->height()));
        QTest::mouseClick(&window, Qt::LeftButton, {}, rect.center().toPoint());
    }

private slots:
    void initTestCase() { QQuickWindow::setGraphicsApi(QSGRendererInterface::Software); }
    void init() {
        window.resize(390, 844);
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Vantrel/SettingsView.qml")));
        sheet.reset(qobject_cast<QQuickItem *>(component.createWithInitialProperties(
            {{QStringLiteral("viewModel"), QVariant::fromValue(&model)}})));
        QVERIFY2(sheet, qPrintable(component.errorString()));
        sheet->setParentItem(window.contentItem());
        sheet->setSize(window.size());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
    void cleanup() { sheet.reset(); }

    void signOutIsOfferedUntilOneIsUnderWay() {
        QSignalSpy signOut(sheet.get(), SIGNAL(signOutClicked()));
        click("signOutButton");
        QCOMPARE(signOut.size(), 1);

        sheet->setProperty("signingOut", true);
        QVERIFY(!item("signOutButton")->isEnabled());
        click("signOutButton");
        QCOMPARE(signOut.size(), 1);
    }

    void theCloseButtonAsksToClose() {
        QSignalSpy close(sheet.get(), SIGNAL(closeClicked()));
        click("closeButton");
        QCOMPARE(close.size(), 1);
    }
};

VANTREL_GUI_TEST_CLASS(SettingsViewTest)
#include "SettingsViewTest.moc"
