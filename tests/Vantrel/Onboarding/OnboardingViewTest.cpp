// The onboarding screen rendered: its texts in each state, the address shown as it is written
// (never read as markup), the buttons' colours by scheme, and each button tracking its event
// before it acts.
#include "Styleguide/Appearance.h"
#include "Support/Await.h"
#include "Support/TestMain.h"
#include "Vantrel/Onboarding/OnboardingFixture.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

using namespace OnboardingTestSupport;

// The QML engine and the window are shared by the tests, while show() builds a fresh fixture,
// model and screen per call. Tests look items up by object name, read their properties and click
// through the window, then compare what the fixture recorded.
class OnboardingViewTest : public QObject {
    Q_OBJECT

    QQmlEngine engine;
    QQuickWindow window;

    // The member order matters: destruction runs backwards, so the screen goes before the model it
    // is bound to, and the model before the fixture that holds its session and container.
    struct Shown {
        OnboardingFixture fixture;
        std::unique_ptr<Vantrel::OnboardingViewModel> model;
        std::unique_ptr<QQuickItem> screen;

        // Searches the whole object tree below the screen by objectName; null when nothing carries
        // the name.
        QQuickItem *item(const char *name) const {
            return screen->findChild<QQuickItem *>(QLatin1String(name));
        }
        // A hidden item reads as empty, as does a missing one, so an expected "" means that
        // nothing is shown there.
        QString text(const char *name) const {
            QQuickItem *it = item(name);
            return it && it->isVisible() ? it->property("text").toString() : QString();
        }
    };

    // The screen over a model whose session holds token (none: no token at all).
    std::unique_ptr<Shown> show(const std::optional<QString> &token) {
        auto shown = std::make_unique<Shown>();
        if (token)
            shown->fixture.session->publish(*token);
        else
            shown->fixture.session->state.set(Auth::AuthState::noToken());
        // The session already has its state when the model is made, so the model never sees the
        // unset initial value.
        shown->model = shown->fixture.make();
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Vantrel/OnboardingView.qml")));
        // The view model is set during creation, so the bindings can use it from the start. The
        // caller owns the created object, hence the unique_ptr; it may outlive the local
        // component.
        shown->screen.reset(qobject_cast<QQuickItem *>(component.createWithInitialProperties(
            {{QStringLiteral("viewModel"), QVariant::fromValue(shown->model.get())}})));
        if (!shown->screen)
            qWarning() << component.errorString();
        else {
            // This parent is only the visual one: it puts the screen in the window's scene, and
            // ownership stays with the unique_ptr. Nothing lays the screen out, so it is given the
            // window's size by hand.
            shown->screen->setParentItem(window.contentItem());
            shown->screen->setSize(window.size());
        }
        TestSupport::drainEvents();
        return shown;
    }
    // Clicks the item's centre in scene coordinates: a 100 by 40 item at (50, 200) is clicked at
    // (100, 220). A null item fails the test, but the QVERIFY returns from this helper only.
    void click(QQuickItem *item) {
        QVERIFY(item);
        const QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        QTest::mouseClick(&window, Qt::LeftButton, {}, rect.center().toPoint());
    }

private slots:
    void initTestCase() {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        window.resize(390, 844);
        window.show();
        // Clicks need a window that is really up. A failure here keeps the test functions from
        // running.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    void textsOfEachState_data() {
        QTest::addColumn<std::optional<QString>>("token");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("waiting with the address")
            << std::optional(unverifiedToken(QStringLiteral("ada@example.org")))
            << QStringList{"Verify your email", "Tap on the link we sent to", "ada@example.org"};
        // An empty profile has no address, so the generic text comes and the address reads as
        // empty.
        QTest::newRow("waiting") << std::optional(tokenWithProfile({}))
                                 << QStringList{"Verify your email",
                                                "Please check your email to get started.", ""};
        QTest::newRow("verified") << std::optional(verifiedToken())
                                  << QStringList{
                                         "Complete the onboarding",
                                         "We need additional information to set up your account. Fill in "
                                         "the form to continue.",
                                         ""};
        QTest::newRow("error") << std::optional<QString>()
                               << QStringList{"Something went wrong. Please restart the app.", "", ""};
        // The address comes from outside: markup in it shows as written, in bold, with no asterisks added.
        QTest::newRow("address with markup")
            << std::optional(unverifiedToken(QStringLiteral("*a*_b_<b>c</b>@example.org")))
            << QStringList{"Verify your email", "Tap on the link we sent to", "*a*_b_<b>c</b>@example.org"};
    }
    void textsOfEachState() {
        QFETCH(std::optional<QString>, token);
        QFETCH(QStringList, texts);
        const auto shown = show(token);
        QVERIFY(shown->screen);
        // The token arrives through the event loop, so the title is waited for; the other texts
        // change with it and are compared at once.
        QTRY_COMPARE_WITH_TIMEOUT(shown->text("title"), texts[0], TestSupport::eventWaitMs);
        QCOMPARE(shown->text("text"), texts[1]);
        QCOMPARE(shown->text("address"), texts[2]);
        // The text property gives back the raw string in any format, so only this check shows that
        // markup is not interpreted.
        QCOMPARE(shown->item("address")->property("textFormat").toInt(), int(Qt::PlainText));
        QCOMPARE(shown->item("address")->property("font").value<QFont>().weight(), QFont::Bold);
        QVERIFY(shown->item("verified")->isVisible());
        QVERIFY(shown->item("signOut")->isVisible());
        // Each showing is a navigation event.
        QCOMPARE(*shown->fixture.steps, QStringList{"iOS: Navigation: Account Creation Onboard"});
    }

    // Even in the error state both buttons work; each tracks its event first.
    void buttonsTrackThenAct() {
        const auto shown = show(std::nullopt);
        QVERIFY(shown->screen);
        QTRY_COMPARE_WITH_TIMEOUT(shown->text("title"), Vantrel::onboardErrorMessage,
                                  TestSupport::eventWaitMs);
        // Drops the navigation event of the showing, leaving only what the click causes.
        shown->fixture.steps->clear();
        click(shown->item("signOut"));
        TestSupport::drainEvents();
        // The tracker and the session write to the same list, which is what proves the order.
        QCOMPARE(*shown->fixture.steps,
                 (QStringList{"iOS: Onboarding: Email Verification Sign Out", "logout"}));

        // A page already up: the event is sent, nothing opens.
        const auto verified = show(verifiedToken());
        QTRY_COMPARE_WITH_TIMEOUT(verified->fixture.pages->presented.size(), 1, TestSupport::eventWaitMs);
        verified->fixture.steps->clear();
        // The first screen is still in the window; the second was added later and lies above it,
        // so it gets the click.
        click(verified->item("verified"));
        TestSupport::drainEvents();
        QCOMPARE(*verified->fixture.steps, QStringList{"iOS: Onboarding: Email Verification Retry"});
        QCOMPARE(verified->fixture.pages->presented.size(), 1);
        // Cancelling takes the page down but keeps the verified state, so the same button now
        // opens it again: presented goes from 1 to 2.
        verified->fixture.pages->cancel();
        click(verified->item("verified"));
        TestSupport::drainEvents();
        QCOMPARE(verified->fixture.pages->presented.size(), 2);
    }

    void buttonColoursFollowTheScheme_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QColor>("foreground");
        QTest::addColumn<QColor>("background");
        QTest::newRow("light") << false << QColor(Qt::black) << QColor(237, 237, 237);
        QTest::newRow("dark") << true << QColor(Qt::white) << QColor(0x2C, 0x2C, 0x2E);
    }
    void buttonColoursFollowTheScheme() {
        QFETCH(bool, dark);
        QFETCH(QColor, foreground);
        QFETCH(QColor, background);
        auto *appearance = Styleguide::Appearance::shared();
        // Set before the screen is built, so the buttons are created under the scheme being
        // tested.
        appearance->setPreferredScheme(dark ? Styleguide::Appearance::Dark : Styleguide::Appearance::Light);
        const auto shown = show(tokenWithProfile({}));
        for (const char *name : {"verified", "signOut"}) {
            QQuickItem *button = shown->item(name);
            QCOMPARE(button->property("foregroundColor").value<QColor>(), foreground);
            QCOMPARE(button->property("backgroundColor").value<QColor>(), background);
        }
        // The appearance object is shared beyond this test, so the preference would carry over to
        // later ones.
        appearance->setPreferredScheme(Styleguide::Appearance::System);
    }
};

VANTREL_GUI_TEST_CLASS(OnboardingViewTest)
#include "OnboardingViewTest.moc"
