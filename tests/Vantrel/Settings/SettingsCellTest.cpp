// The settings row: the spinner in place of the value while loading, the value at the trailing
// edge, and no room kept for a missing symbol.
#include "Support/TestMain.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

class SettingsCellTest : public QObject {
    Q_OBJECT

    QQmlEngine engine;
    QQuickWindow window;

    // A cell 320 wide with these properties, laid out in the window.
    std::unique_ptr<QQuickItem> cell(const QVariantMap &properties) {
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Vantrel/SettingsCell.qml")));
        std::unique_ptr<QQuickItem> made(
            qobject_cast<QQuickItem *>(component.createWithInitialProperties(properties)));
        if (!made) {
            qWarning() << component.errorString();
            return made;
        }
        made->setParentItem(window.contentItem());
        made->setWidth(320);
        QTest::qWait(10);
        return made;
    }
    static QQuickItem *part(QQuickItem *cell, const char *name) {
        return cell->findChild<QQuickItem *>(QLatin1String(name));
    }

private slots:
    void initTestCase() {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        window.resize(390, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    void theTrailingEdgeShowsTheSpinnerOrTheValue_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("loading");
        QTest::addColumn<bool>("spinner");
        QTest::addColumn<bool>("valueShown");
        QTest::newRow("value") << "Dark" << false << false << true;
        QTest::newRow("loading with a value") << "Dark" << true << true << false;
        QTest::newRow("loading without one") << "" << true << true << false;
        QTest::newRow("neither") << "" << false << false << false;
    }
    void theTrailingEdgeShowsTheSpinnerOrTheValue() {
        QFETCH(QString, value);
        QFETCH(bool, loading);
        QFETCH(bool, spinner);
        QFETCH(bool, valueShown);
        auto row = cell({{"title", "Color Scheme"}, {"value", value}, {"isLoading", loading}});
        QVERIFY(row);
        QCOMPARE(part(row.get(), "spinner")->isVisible(), spinner);
        QCOMPARE(part(row.get(), "value")->isVisible(), valueShown);
        if (valueShown) {
            QQuickItem *shown = part(row.get(), "value");
            // At the trailing edge, to within the text's subpixel width.
            QVERIFY(qAbs(shown->mapToItem(row.get(), {}).x() + shown->width() - 320.0) < 1.0);
        }
    }

    void aMissingSymbolKeepsNoRoom() {
        auto plain = cell({{"title", "Licenses"}});
        auto withSymbol = cell({{"title", "Licenses"}, {"imageName", "book.closed.fill"}});
        QVERIFY(plain && withSymbol);
        QCOMPARE(part(plain.get(), "title")->x(), 0.0);
        QVERIFY(!part(plain.get(), "iconFrame")->isVisible());
        QCOMPARE(part(withSymbol.get(), "iconFrame")->width(), 28.0);
        QCOMPARE(part(withSymbol.get(), "title")->x(), 28.0 + withSymbol->property("spacing").toReal());
    }
};

VANTREL_GUI_TEST_CLASS(SettingsCellTest)
#include "SettingsCellTest.moc"
