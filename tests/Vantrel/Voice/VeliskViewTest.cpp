// The voice panel drawn over a panel in each state: the row's symbol and text, the colours, the
// buttons and the close button (absent only while listening), the circle's scale, a tap that
// finishes only while listening, and the error-only panel's alert with Retry and Close.
#include "Styleguide/Appearance.h"
#include "Styleguide/NamedColors.h"
#include "Support/Await.h"
#include "Support/TestMain.h"
#include "Support/VoicePanelWorld.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

using namespace Vantrel;

namespace {

// The panel's view in a window, over a panel brought into a state.
struct ShownPanel {
    // Members are destroyed in reverse order of declaration, so the view goes first, while its
    // window, its engine and the panel it is bound to still exist. Keep view last and world first.
    TestSupport::VoicePanelWorld world;
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> view;

    // Shows the view without waiting for the panel to arrive in the state: a test that reads the
    // state's look waits for stateName() first.
    explicit ShownPanel(const QString &state) {
        world.panel = TestSupport::makePanel(world, state);
        window.resize(390, 300);
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Vantrel/VeliskView.qml")));
        // A constructor cannot hand a failure back to the test, so a QML error ends the program
        // with its text rather than leaving view null.
        if (!component.isReady())
            qFatal("%s", qPrintable(component.errorString()));
        // The panel is given as an initial property so that the first evaluation of the bindings
        // already has it. QML gets a plain pointer; the world keeps ownership.
        view.reset(qobject_cast<QQuickItem *>(component.createWithInitialProperties(
            {{QStringLiteral("viewModel"), QVariant::fromValue(world.panel.get())}})));
        // This sets only the visual parent, which gets the view drawn and reached by clicks; the
        // unique_ptr still owns it.
        view->setParentItem(window.contentItem());
        view->setSize({390, 300});
        window.show();
    }
    // Searches the QObject tree by objectName and gives null for an unknown name. text() and
    // shown() use the result unchecked, so they take only names the view has.
    QQuickItem *item(const char *name) const { return view->findChild<QQuickItem *>(QLatin1String(name)); }
    QString text(const char *name) const { return item(name)->property("text").toString(); }
    // isVisible() is the effective visibility: an item inside a hidden parent counts as not shown,
    // whatever its own flag says.
    bool shown(const char *name) const { return item(name)->isVisible(); }
    // An item under item in the visual tree (an alert's buttons have no other parent), by name.
    static QQuickItem *under(QQuickItem *item, const QString &name) {
        // A null item counts as having no children, so a missing content item ends in a null
        // result that the caller's QVERIFY reports.
        for (QQuickItem *child : item ? item->childItems() : QList<QQuickItem *>()) {
            if (child->objectName() == name)
                return child;
            if (QQuickItem *found = under(child, name))
                return found;
        }
        return nullptr;
    }
};

QColor named(const char *name) {
    return Styleguide::namedColor(QString::fromLatin1(name), false);
}

} // namespace

// Qt Test runs each private slot, once per row where a _data slot of the same name exists. Every
// test builds its own ShownPanel; only the graphics API and the colour scheme are shared.
class VeliskViewTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // Qt takes the graphics API only before the first QQuickWindow exists, so it is chosen
        // here, ahead of every ShownPanel. The software renderer needs no GPU.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        // A fixed scheme keeps the compared colours independent of the desktop's setting;
        // cleanupTestCase puts the shared object back to System.
        Styleguide::Appearance::shared()->setPreferredScheme(Styleguide::Appearance::Light);
    }
    void cleanupTestCase() {
        Styleguide::Appearance::shared()->setPreferredScheme(Styleguide::Appearance::System);
    }

    void eachStatesRow_data() {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("text"); // "*" for the error's description
        QTest::addColumn<QString>("background");
        QTest::addColumn<QString>("foreground");
        // Listed in exactly this order, since eachStatesRow compares whole lists and collects the
        // names in the same order.
        QTest::addColumn<QStringList>("buttons"); // the shown ones of retry, new recording, settings, close
        QTest::newRow("listening") << "listening"
                                   << "stop.circle"
                                   << "Tap to stop recording"
                                   << "AccentColor"
                                   << "TextMessageUser" << QStringList{};
        // An empty symbol stands for the progress indicator, which must then be shown in the
        // symbol's place.
        QTest::newRow("transcribing") << "transcribing"
                                      << ""
                                      << "Converting to text…"
                                      << "BackgroundMessageBot"
                                      << "TextMessageBot" << QStringList{"closeButton"};
        QTest::newRow("upload failed")
            << "retryableError"
            << "exclamationmark.bubble.fill"
            << "*"
            << "DarkGray"
            << "TextMessageUser" << QStringList{"retryButton", "newRecordingButton", "closeButton"};
        QTest::newRow("too short") << "error"
                                   << "exclamationmark.bubble.fill"
                                   << "*"
                                   << "DarkGray"
                                   << "TextMessageUser" << QStringList{"newRecordingButton", "closeButton"};
        QTest::newRow("no microphone")
            << "settingsError"
            << "exclamationmark.bubble.fill"
            << "*"
            << "BackgroundMessageBot"
            << "TextMessageBot" << QStringList{"openSettingsButton", "closeButton"};
        QTest::newRow("offline") << "noInternet"
                                 << "wifi.slash"
                                 << "An internet connection is required"
                                 << "DarkGray"
                                 << "TextMessageUser" << QStringList{"closeButton"};
    }
    void eachStatesRow() {
        QFETCH(QString, state);
        QFETCH(QString, symbol);
        QFETCH(QString, text);
        QFETCH(QString, background);
        QFETCH(QString, foreground);
        QFETCH(QStringList, buttons);
        ShownPanel panel(state);
        // The state may be reached only after some events, so nothing of the view is read before
        // it has arrived.
        QTRY_COMPARE_WITH_TIMEOUT(panel.world.panel->stateName(), state, TestSupport::eventWaitMs);
        QCOMPARE(panel.shown("symbol"), !symbol.isEmpty());
        QCOMPARE(panel.shown("progress"), symbol.isEmpty());
        if (!symbol.isEmpty())
            QCOMPARE(panel.item("symbol")->property("name").toString(), symbol);
        QCOMPARE(panel.text("stateText"), text == u"*" ? panel.world.panel->errorDescription() : text);
        // For a "*" row the comparison above would also pass with both texts empty; this rules
        // that out.
        QVERIFY(!panel.text("stateText").isEmpty());
        QCOMPARE(panel.item("background")->property("color").value<QColor>(),
                 named(background.toLatin1().constData()));
        QCOMPARE(panel.view->property("foreground").value<QColor>(),
                 named(foreground.toLatin1().constData()));
        // Collecting every visible button, not just the expected ones, makes an extra button fail
        // the row as well as a missing one.
        QStringList shownButtons;
        for (const char *name : {"retryButton", "newRecordingButton", "openSettingsButton", "closeButton"}) {
            if (panel.shown(name))
                shownButtons << QLatin1String(name);
        }
        QCOMPARE(shownButtons, buttons);
        // The circle and the time only while listening.
        QCOMPARE(panel.shown("circle"), state == u"listening");
        QCOMPARE(panel.shown("timer"), state == u"listening");
        // Compares two booleans: the limit is 3 lines while transcribing and must be anything but
        // 3 in the other states.
        QCOMPARE(panel.item("stateText")->property("maximumLineCount").toInt() == 3,
                 state == u"transcribing");
    }

    // The level sets the circle's scale: 1 in silence, growing eightfold, at most 2.5.
    void theCircleFollowsTheLevel() {
        ShownPanel panel(QStringLiteral("listening"));
        QTRY_COMPARE_WITH_TIMEOUT(panel.world.panel->stateName(), QStringLiteral("listening"),
                                  TestSupport::eventWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(panel.text("timer"), QStringLiteral("0:14"), TestSupport::eventWaitMs);
        // Returns the scale once the level has held at decibels. The smoothing carries over from
        // one call to the next, so each call starts from the level the previous one left.
        const auto scaleAt = [&](float decibels) {
            // Enough levels for the smoothing to settle, each throttle interval ended.
            for (int i = 0; i < 60; ++i) {
                panel.world.recorder->power.set(decibels);
                QCoreApplication::processEvents();
                // Moving the world's clock ends the throttle interval without real waiting; the
                // events around it deliver the level and then what the interval held back.
                panel.world.clock->advance(VeliskViewModel::levelInterval);
                QCoreApplication::processEvents();
            }
            return panel.view->property("circleScale").toDouble();
        };
        // -160 dB is an amplitude of 10^(-160/20) = 0.00000001, so the scale is 1 plus eight times
        // that, well within the tolerance.
        QVERIFY(qAbs(scaleAt(-160) - 1.0) < 0.001);
        // Amplitude 1 would give 1 + 8 = 9, so this checks the cap. It is reached from amplitude
        // 0.1875 on, as 1 + 8 × 0.1875 = 2.5.
        QCOMPARE(scaleAt(0), 2.5);
        // Coming straight after 0 dB, this also checks that the circle shrinks again when the
        // level falls.
        const double quiet = scaleAt(-40); // amplitude 0.01: 1.08
        QVERIFY2(qAbs(quiet - 1.08) < 0.001, qPrintable(QString::number(quiet)));
    }

    // A tap anywhere on the panel finishes only while listening.
    void aTapFinishesOnlyWhileListening_data() {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("after");
        QTest::newRow("listening") << "listening"
                                   << "transcribing";
        QTest::newRow("too short") << "error"
                                   << "error";
    }
    void aTapFinishesOnlyWhileListening() {
        QFETCH(QString, state);
        QFETCH(QString, after);
        ShownPanel panel(state);
        QVERIFY(QTest::qWaitForWindowExposed(&panel.window));
        QTRY_COMPARE_WITH_TIMEOUT(panel.world.panel->stateName(), state, TestSupport::eventWaitMs);
        // Held before the click, the transcription gets no answer, so the panel stays in
        // "transcribing" long enough to be seen there.
        panel.world.backend->holdRequestsTo(QStringLiteral("transcribe"));
        QTest::mouseClick(&panel.window, Qt::LeftButton, {}, QPoint(195, 250));
        QTRY_COMPARE_WITH_TIMEOUT(panel.world.panel->stateName(), after, TestSupport::eventWaitMs);
        // The one start is the recording that brought the panel into its state; a tap must not
        // begin another, not even on an error.
        QCOMPARE(panel.world.recorder->starts, 1);
    }

    // Error-only: nothing drawn; the alert comes with the settled error, Retry keeps the panel and
    // dismisses the alert, Close ends the dictation.
    void theErrorOnlyAlert() {
        // Either button dismisses the alert, so each gets a fresh panel.
        for (const QString &button : {QStringLiteral("Retry"), QStringLiteral("Close")}) {
            ShownPanel panel(QStringLiteral("errorAlert"));
            QVERIFY(!panel.shown("background"));
            auto *alert = panel.view->findChild<QObject *>(QStringLiteral("errorAlert"));
            QVERIFY(alert);
            QVERIFY(!alert->property("visible").toBool());
            // The alert must still be hidden before this step: it waits for the settle delay,
            // which passes only on the world's clock.
            panel.world.clock->advance(VeliskViewModel::settleDelay);
            QTRY_VERIFY_WITH_TIMEOUT(alert->property("visible").toBool(), TestSupport::eventWaitMs);
            QCOMPARE(alert->property("heading").toString(), QStringLiteral("Failed to convert to text"));
            QQuickItem *message = panel.under(alert->property("contentItem").value<QQuickItem *>(),
                                              QStringLiteral("alertMessage"));
            QVERIFY(message);
            QCOMPARE(message->property("text").toString(),
                     QStringLiteral("An internet connection is required."));
            // The spy has to exist before the click, or it would miss the signal that Close sends.
            QSignalSpy closed(panel.world.panel.get(), &VoicePanel::closed);
            QVERIFY(QTest::qWaitForWindowExposed(&panel.window));
            // A Qt Quick popup is visible from the start of its enter transition but opened only
            // at its end, so the button is located once it has come to rest.
            QTRY_VERIFY_WITH_TIMEOUT(alert->property("opened").toBool(), TestSupport::eventWaitMs);
            QQuickItem *pressed = panel.under(alert->property("contentItem").value<QQuickItem *>(),
                                              QStringLiteral("alertButton_") + button);
            QVERIFY(pressed);
            // The click takes window coordinates, so the button's centre is mapped from its own
            // coordinates to the scene's.
            QTest::mouseClick(
                &panel.window, Qt::LeftButton, {},
                pressed->mapToScene(QPointF(pressed->width() / 2, pressed->height() / 2)).toPoint());
            QTRY_VERIFY_WITH_TIMEOUT(!alert->property("visible").toBool(), TestSupport::eventWaitMs);
            QVERIFY(!panel.world.panel->showError());
            // Both buttons clear the error, so the signal tells them apart: one closed for Close,
            // none for Retry.
            QCOMPARE(closed.size(), button == u"Close" ? 1 : 0);
        }
    }
};

VANTREL_GUI_TEST_CLASS(VeliskViewTest)
#include "VeliskViewTest.moc"
