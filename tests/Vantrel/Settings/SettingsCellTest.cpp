// The settings row: the spinner in place of the value while loading, the value at the trailing
// edge, no room kept for a missing symbol, and a value shortened only when it does not fit beside
// the title.
#include "Support/Await.h"
#include "Support/TestMain.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQuickTest/quicktest.h>

class SettingsCellTest : public QObject {
    Q_OBJECT

    QQmlEngine engine;
    QQuickWindow window;

    // A cell, or a row made of one (file), that wide with these properties, laid out in the window.
    std::unique_ptr<QQuickItem> cell(const QVariantMap &properties, const QString &file = "SettingsCell.qml",
                                     qreal width = 320) {
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Vantrel/") + file));
        std::unique_ptr<QQuickItem> made(
            qobject_cast<QQuickItem *>(component.createWithInitialProperties(properties)));
        if (!made) {
            qWarning() << component.errorString();
            return made;
        }
        made->setParentItem(window.contentItem());
        made->setWidth(width);
        if (!QQuickTest::qWaitForPolish(&window))
            qWarning() << "the cell was not laid out";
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

    // Rows as wide as a phone's settings card (358): the value keeps its whole text while it fits
    // beside the title, and an id too long for that loses its middle, never the title's room.
    void theValueIsShortenedOnlyWhenItDoesNotFit_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QVariantMap>("properties");
        QTest::addColumn<bool>("shortened");
        QTest::newRow("id that fits")
            << "SettingsRow.qml" << QVariantMap{{"title", "User ID"}, {"value", "user-4Rk2Qw9ZpX1"}} << false;
        QTest::newRow("with a symbol")
            << "SettingsRow.qml"
            << QVariantMap{{"title", "Appearance"}, {"value", "System"}, {"imageName", "sun.max"}} << false;
        QTest::newRow("picker") << "SettingsPickerRow.qml"
                                << QVariantMap{{"title", "Environment"},
                                               {"options", QStringList{"production", "staging"}},
                                               {"currentIndex", 0}}
                                << false;
        QTest::newRow("id too long") << "SettingsRow.qml"
                                     << QVariantMap{{"title", "Device ID"},
                                                    {"value",
                                                     "0F3C9A1E-55B2-4D7E-9C11-7A2B3D4E5F60-0F3C9A1E"}}
                                     << true;
    }
    void theValueIsShortenedOnlyWhenItDoesNotFit() {
        QFETCH(QString, file);
        QFETCH(QVariantMap, properties);
        QFETCH(bool, shortened);
        auto row = cell(properties, file, 358);
        QVERIFY(row);
        QQuickItem *value = part(row.get(), "value");
        QQuickItem *title = part(row.get(), "title");
        QTRY_VERIFY_WITH_TIMEOUT(value->width() > 0, TestSupport::eventWaitMs);
        QCOMPARE(value->property("truncated").toBool(), shortened);
        QVERIFY(title->width() >= title->implicitWidth());
        QVERIFY(title->mapToItem(row.get(), {}).x() + title->width() <= value->mapToItem(row.get(), {}).x());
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
