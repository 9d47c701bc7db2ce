// The login screen's model and view: the greeting clock and the colour pairings, the alert's text
// for every kind of failure, a login the user gave up staying silent, one web login at a time, the
// connection of each button and the navigation events of the launch and login screens.
#include "Auth/AuthError.h"
#include "Platform/Identity/IdentityError.h"
#include "Styleguide/BrandColors.h"
#include "Styleguide/WindowMetrics.h"
#include "Support/Await.h"
#include "Support/SilentTypingHaptics.h"
#include "Support/TestMain.h"
#include "Support/TestWorld.h"
#include "Vantrel/Registrations.h"
#include "Vantrel/RootViewModel.h"
#include "Vantrel/ShellFixture.h"
#include "Vantrel/UI/Login/LoginErrorMessages.h"
#include "Vantrel/UI/Login/LoginViewModel.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

using Auth::AuthError;
using Auth::LoginConnection;
using Platform::IdentityError;
using Vantrel::LoginViewModel;

namespace {

// A session whose logins wait until the test ends them, or until they are stopped, which ends them
// as cancelled by the user (as the identity-service session does).
class PendingLogins final : public Auth::AuthType {
public:
    // One login as the session and the test share it. The list and the waiting coroutine each hold
    // a pointer to it, so a test can still look at the connection and the stop token after the
    // login has ended.
    struct Login {
        LoginConnection connection;
        std::stop_token stop;
        std::shared_ptr<Platform::Wakeup> end = Platform::Wakeup::make();
        // Null means success: the login then ends with a token.
        std::exception_ptr failure;
    };
    QList<std::shared_ptr<Login>> logins;

    // Ends the login with that index: with the failure, or with a token.
    void end(int index, std::exception_ptr failure = nullptr) {
        // The failure is stored before the wake, because the waiting login reads it as soon as it
        // resumes; the other way round it could find null and end with a token.
        logins[index]->failure = std::move(failure);
        logins[index]->end->wake();
    }

    // Nothing here changes the state, so the publisher keeps to its initial nullopt; the model's
    // behaviour in these tests comes from the logins alone.
    Platform::Publisher<std::optional<Auth::AuthState>> authStatePublisher() const override {
        return state_.publisher();
    }
    QCoro::Task<void> setRefreshToken(QString) override { co_return; }
    QCoro::Task<std::optional<QString>> refreshToken() override { co_return std::nullopt; }
    QCoro::Task<QString> token() override { co_return QStringLiteral("token"); }
    // Not a coroutine itself: it puts the login on the list and only then hands out the waiting
    // task. A test can therefore read logins right after the model's call, and the indexes given
    // to end() follow the order of the calls.
    QCoro::Task<QString> login(LoginConnection connection, std::stop_token stop) override {
        // The copied token stays tied to the caller's stop source, so stop_requested() tells later
        // whether the model gave this login up.
        auto login = std::make_shared<Login>(Login{connection, stop, Platform::Wakeup::make(), nullptr});
        logins.append(login);
        return wait(login);
    }
    QCoro::Task<void> logout() override { co_return; }
    QCoro::Task<void> reset() override { co_return; }
    QCoro::Task<void> forceRenewCredentials() override { co_return; }

private:
    // Static, with the login passed by value: the coroutine's frame keeps its own reference and
    // needs neither the session nor its list while it waits.
    static QCoro::Task<QString> wait(std::shared_ptr<Login> login) {
        try {
            // Returns when end() wakes it and throws CancelledError when the token is stopped, so
            // a login the model gives up ends without the test's doing.
            co_await login->end->wait(login->stop);
        } catch (const Platform::CancelledError &) {
            // The model sees the session's own kind of cancellation here, the same one a test
            // passes to end() when the user closes the page.
            throw AuthError(AuthError::Kind::userCancelled);
        }
        if (login->failure)
            std::rethrow_exception(login->failure);
        co_return QStringLiteral("token");
    }

    Platform::Published<std::optional<Auth::AuthState>> state_{std::nullopt};
};

// A failure that is none of the session's, with a description of its own.
class OwnError final : public Platform::Error {
public:
    OwnError()
        : Error("own") {}
    // The text the alert has to show; the "own" handed to the base class must not appear in it.
    QString errorDescription() const override { return QStringLiteral("The disk is full."); }
};

// The exception is stored as the type E it is passed as, so give it the most derived object: one
// passed as its base would be sliced and lose its description.
template <typename E>
std::exception_ptr error(E e) {
    return std::make_exception_ptr(std::move(e));
}

// Nests the identity failure as the cause of a webAuthFailed error, the two levels
// loginErrorMessage() has to look through for its text.
std::exception_ptr webLogin(IdentityError inner) {
    return error(AuthError(AuthError::Kind::webAuthFailed, error(std::move(inner))));
}

// Everything a login test needs, with the model wired to it. The order of the members matters:
// model is initialised by resolve(), which uses all the others, so it has to stay the last. It is
// also destroyed first, while its services still exist.
struct Screen {
    std::shared_ptr<PendingLogins> session = std::make_shared<PendingLogins>();
    std::shared_ptr<QStringList> tracked = std::make_shared<QStringList>();
    // Draws still to come, taken from the front; with none left the draw is 0.
    std::shared_ptr<std::deque<int>> randoms = std::make_shared<std::deque<int>>();
    std::shared_ptr<Platform::SyncPublished<QUrl>> pageToOpen =
        std::make_shared<Platform::SyncPublished<QUrl>>();
    std::shared_ptr<Platform::ManualClock> clock = std::make_shared<Platform::ManualClock>();
    TestSupport::TestWorld world;
    // Refers into world, so a copied Screen would still point at the container of the one it was
    // copied from.
    Platform::Container &services = world.container;
    LoginViewModel model{resolve()};

    // The session and the tracker of the test; the random draws it lines up, the clock it drives.
    LoginViewModel::Dependencies resolve() {
        // The overrides come before Dependencies::resolve(), so that what it takes from the
        // container is already the test's.
        services.override(Auth::authKey, std::make_shared<Auth::Auth>(session));
        services.override(Vantrel::trackerKey,
                          std::make_shared<Vantrel::Tracker>(
                              [list = tracked](const Analytics::AnalyticsEvent &event, const auto &) {
                                  list->append(event.name());
                              }));
        services.override(Vantrel::loginPageToOpenKey, pageToOpen);
        services.override(Vantrel::clockKey, clock);
        services.override(Vantrel::typingHapticsKey, TestSupport::silentTypingHaptics());
        auto dependencies = LoginViewModel::Dependencies::resolve(services);
        // The queue is captured by its shared pointer, so a test can add draws after the model was
        // built.
        dependencies.randomBelow = [queue = randoms](int bound) {
            const int value = queue->empty() ? 0 : queue->front();
            if (!queue->empty())
                queue->pop_front();
            // Folds the queued number into the range asked for: with a bound of 9, a queued 11
            // gives 2.
            return value % bound;
        };
        // A test that steps the greeting calls tick() itself; its exact counts hold only while no
        // other tick comes in between.
        dependencies.tickMilliseconds = 0;
        return dependencies;
    }
};

} // namespace

// Lets the data table carry exception pointers in its columns and QFETCH read them back.
Q_DECLARE_METATYPE(std::exception_ptr)

class LoginScreenTest : public QObject {
    Q_OBJECT

private slots:
    void showingGivesTheFirstGreetingOverTheFirstPairing() {
        Screen s;
        // The loop below counts on this number: twelve ticks are one full round of the greetings.
        QCOMPARE(LoginViewModel::greetings.size(), 12);
        s.model.appear();
        QCOMPARE(s.model.greeting(), QStringLiteral("Let\u2019s create"));
        QCOMPARE(s.model.currentGreeting(), 1);
        // No pairing has been drawn yet, which is -1, and the foreground is then plain white.
        QCOMPARE(s.model.pairingIndex(), -1);
        QCOMPARE(s.model.foreground(), QColor(Qt::white));
        QCOMPARE(*s.tracked, QStringList{QStringLiteral("iOS: Navigation: Login")});

        // Twelve ticks later the first greeting is back; on the way each tick takes a new pairing.
        QStringList shown;
        // shown starts with the greeting after the first tick, so its index 0 is the second
        // greeting of the round and its index 11 the first one again.
        for (int tick = 0; tick < 12; ++tick) {
            // One draw for each tick. The numbers run past the nine pairings on purpose: ticks 9,
            // 10 and 11 come out as pairings 0, 1 and 2.
            s.randoms->push_back(tick);
            s.model.tick();
            shown << s.model.greeting();
            QCOMPARE(s.model.pairingIndex(), tick % 9);
        }
        QCOMPARE(shown.last(), QStringLiteral("Let\u2019s create"));
        // The app's name takes every fourth place of the round, here at 2, 6 and 10.
        QCOMPARE(shown.at(2), QStringLiteral("Vantrel"));
        QCOMPARE(shown.at(6), QStringLiteral("Vantrel"));
        QCOMPARE(shown.at(10), QStringLiteral("Vantrel"));
        // The last draw was 11, so the colours are those of pairing 2.
        const Styleguide::ColorPairing last = Styleguide::brandPairings[11 % 9].pairing();
        QCOMPARE(s.model.background(), last.background);
        QCOMPARE(s.model.foreground(), last.foreground);

        // Showing again (the screen rebuilt) moves only the greeting.
        s.model.appear();
        // One greeting further than before. The pairing is still 2 although the queue is empty by
        // now: a fresh draw would have given 0, so this shows that none was made.
        QCOMPARE(s.model.greeting(), QStringLiteral("Let\u2019s brainstorm"));
        QCOMPARE(s.model.pairingIndex(), 11 % 9);
    }

    void theAlertNamesTheFailure_data() {
        QTest::addColumn<std::exception_ptr>("failure");
        QTest::addColumn<QString>("message");
        using K = AuthError::Kind;
        using I = IdentityError::Kind;
        // A null pointer is accepted and gets the general text.
        QTest::newRow("none") << std::exception_ptr() << "Something went wrong.";
        QTest::newRow("save") << error(AuthError(K::couldNotSaveCredentials))
                              << "There was a problem saving sign in info. Please try again.";
        QTest::newRow("clear") << error(AuthError(K::couldNotClearCredentials))
                               << "There was a problem clearing sign in info. Please try again.";
        QTest::newRow("nothing stored")
            << error(AuthError(K::noValidCredentialsFound)) << "No sign in info found. Please sign in.";
        // Only the text for this kind: the model itself never shows an alert for it, as
        // aCancelledLoginIsSilent() checks.
        QTest::newRow("cancelled") << error(AuthError(K::userCancelled)) << "Sign in request was cancelled.";
        QTest::newRow("no UI") << error(AuthError(K::missingUI))
                               << "There was a problem. Please restart the app.";
        QTest::newRow("no response") << error(AuthError(K::missingResponse))
                                     << "There is a problem with the server. Please try again later.";
        // A web login's text has two parts: the short text of its kind, then the identity error's
        // own description in parentheses.
        QTest::newRow("no code on the callback")
            << webLogin(IdentityError(I::authorizeFailed))
            << "No authorization code found. (The sign-in service could not sign you in.)";
        // The same identity kind as in the row before; the error code alone makes it the PKCE
        // text.
        QTest::newRow("code challenge refused")
            << webLogin(IdentityError(I::authorizeFailed, "unauthorized_client"))
            << "PKCE not allowed. (The sign-in service could not sign you in.)";
        QTest::newRow("id token refused") << webLogin(IdentityError(I::invalidIdToken))
                                          << "Failed to validate id token. (The sign-in service's answer "
                                             "could not be verified.)";
        // A page that cannot open has no short text of its own and takes the unknown one, but
        // keeps its description in parentheses.
        QTest::newRow("page cannot open") << webLogin(IdentityError(I::presentationFailed))
                                          << "Unknown error. (The sign-in page could not be opened.)";
        // Cancelled inside the web login, which reads differently from the session's own
        // userCancelled above.
        QTest::newRow("page closed") << webLogin(IdentityError(I::userCancelled))
                                     << "Request cancelled. (The sign-in was cancelled.)";
        // Kinds without a short text: the description alone, no parentheses.
        QTest::newRow("access denied") << webLogin(IdentityError(I::authorizeFailed, "access_denied"))
                                       << "The sign-in service denied access.";
        QTest::newRow("exchange unreachable")
            << webLogin(IdentityError(I::transport))
            << "The sign-in service could not be reached. Check your connection.";
        // The cause is not an identity error, so there is no kind to name and its own description
        // stands alone.
        QTest::newRow("web login of another type")
            << error(AuthError(K::webAuthFailed, error(OwnError()))) << "The disk is full.";
        QTest::newRow("not the session's") << error(OwnError()) << "The disk is full.";
        // A plain standard exception has no description for the user; its "boom" must not reach
        // the alert.
        QTest::newRow("without a description")
            << error(std::runtime_error("boom")) << "The operation couldn\u2019t be completed.";
    }
    void theAlertNamesTheFailure() {
        QFETCH(std::exception_ptr, failure);
        QFETCH(QString, message);
        QCOMPARE(Vantrel::loginErrorMessage(failure), message);
    }

    void everyKindHasItsShortText() {
        using W = Vantrel::WebLoginErrorKind;
        // Tests the function directly, because the alert's table above never reaches some of these
        // texts: the invite url, the bundle id and the unknown other error.
        const QList<std::pair<W, QString>> rows{{W::noAuthorizationCode, "No authorization code found."},
                                                {W::invalidInvitationUrl, "Invalid invite url."},
                                                {W::idTokenValidationFailed, "Failed to validate id token."},
                                                {W::noBundleIdentifier, "Missing bundle id."},
                                                {W::pkceNotAllowed, "PKCE not allowed."},
                                                {W::other, "Unknown other error."},
                                                {W::userCancelled, "Request cancelled."},
                                                {W::unknown, "Unknown error."}};
        for (const auto &[kind, text] : rows)
            QCOMPARE(Vantrel::webAuthErrorDescription(kind), text);
    }

    // A given-up login is silent and leaves the last failure; a later failure shows its own text,
    // and a success clears the failure.
    void aCancelledLoginIsSilent() {
        Screen s;
        s.model.login(LoginViewModel::Google);
        QVERIFY(s.model.isLoggingIn());
        // The index is the login's place in the order of the login() calls, so the four logins of
        // this test are ended as 0 to 3.
        s.session->end(0, error(AuthError(AuthError::Kind::missingResponse)));
        QTRY_VERIFY_WITH_TIMEOUT(s.model.showError(), TestSupport::eventWaitMs);
        QCOMPARE(s.model.errorMessage(), "There is a problem with the server. Please try again later.");
        // Dismissing hides the alert but keeps the failure behind it, which is why the old text
        // can still be read after the next login.
        s.model.dismissError();
        QVERIFY(!s.model.showError());

        s.model.login(LoginViewModel::All);
        s.session->end(1, error(AuthError(AuthError::Kind::userCancelled)));
        // A silent end raises no alert to wait for, so the wait is on the login being over; only
        // then does the missing alert mean anything.
        QTRY_VERIFY_WITH_TIMEOUT(!s.model.isLoggingIn(), TestSupport::eventWaitMs);
        QVERIFY(!s.model.showError());
        // Still the text of the first login: the cancelled one has not put its own in its place.
        QCOMPARE(s.model.errorMessage(), "There is a problem with the server. Please try again later.");

        s.model.login(LoginViewModel::All);
        s.session->end(2, error(OwnError()));
        QTRY_VERIFY_WITH_TIMEOUT(s.model.showError(), TestSupport::eventWaitMs);
        QCOMPARE(s.model.errorMessage(), QStringLiteral("The disk is full."));
        s.model.dismissError();

        s.model.login(LoginViewModel::All);
        // No failure given, so this login ends with a token.
        s.session->end(3);
        QTRY_VERIFY_WITH_TIMEOUT(!s.model.isLoggingIn(), TestSupport::eventWaitMs);
        // The alert was already dismissed, but the failure behind it was still there; it is the
        // success that clears it.
        QVERIFY(!s.model.error());
        QVERIFY(!s.model.showError());
    }

    // A second tap gives up the first login, which ends silently; Cancel gives up the one running.
    void oneWebLoginAtATime() {
        Screen s;
        s.model.login(LoginViewModel::Apple);
        s.model.login(LoginViewModel::Google);
        QCOMPARE(s.session->logins.size(), 2);
        // The second call stops the first login's token and leaves its own alone. Both logins stay
        // on the session's list, so both can be checked.
        QVERIFY(s.session->logins[0]->stop.stop_requested());
        QVERIFY(!s.session->logins[1]->stop.stop_requested());
        // Lets the first login's cancelled end arrive while the second is running. It must neither
        // show an alert nor mark the model as idle, which would hide the login still under way.
        TestSupport::drainEvents();
        QVERIFY(s.model.isLoggingIn());
        QVERIFY(!s.model.showError());

        // The running login's failure still shows.
        s.session->end(1, error(AuthError(AuthError::Kind::couldNotSaveCredentials)));
        QTRY_VERIFY_WITH_TIMEOUT(s.model.showError(), TestSupport::eventWaitMs);
        QVERIFY(!s.model.isLoggingIn());
        s.model.dismissError();

        s.model.login(LoginViewModel::All);
        s.model.cancel();
        // Cancelling takes effect at once, before any event is handled.
        QVERIFY(!s.model.isLoggingIn());
        QVERIFY(s.session->logins[2]->stop.stop_requested());
        // The cancelled end may arrive only now, and must change nothing any more.
        TestSupport::drainEvents();
        QVERIFY(!s.model.showError());
        QVERIFY(!s.model.isLoggingIn());
    }

    // Each button of the panel logs in with its own connection; the view shows the first greeting
    // and tracks the login screen once.
    void eachButtonLogsInWithItsConnection() {
        Screen s;
        QQmlEngine engine;
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Vantrel/LoginView.qml")));
        // The view model is an initial property, so it is set before the view's bindings are first
        // evaluated. The view only borrows it: the Screen declared above owns it and outlives the
        // view.
        std::unique_ptr<QObject> view(component.createWithInitialProperties(
            {{QStringLiteral("viewModel"), QVariant::fromValue(&s.model)}}));
        QVERIFY2(view, qPrintable(component.errorString()));
        // The test never calls appear(); the view does so by being created, and the single event
        // below shows that it does it once.
        QCOMPARE(s.model.greeting(), QStringLiteral("Let\u2019s create"));
        QCOMPARE(*s.tracked, QStringList{QStringLiteral("iOS: Navigation: Login")});
        // The typing label shows the greeting: typed once the blank it starts with is deleted and
        // the pause is over.
        auto *greeting = view->findChild<QQuickItem *>(QStringLiteral("greeting"));
        QVERIFY(greeting);
        QCOMPARE(greeting->property("typing").value<Vantrel::TypingGreeting *>(), s.model.typing());
        // Small steps with the events handled in between, because the typing is a chain of waits:
        // each begins only after the one before has woken. One jump of 800 ms could end the wait
        // in progress and leave the next ones not yet begun.
        for (int ms = 0; ms < 800; ++ms) {
            s.clock->advance(std::chrono::milliseconds(1));
            QCoreApplication::processEvents();
        }
        QCOMPARE(greeting->property("text").toString(), QStringLiteral("Let\u2019s create"));

        // The buttons' object names in the QML, each with the connection its click must ask for.
        const QList<std::pair<const char *, LoginConnection>> buttons{
            {"appleLogin", LoginConnection::apple},
            {"googleLogin", LoginConnection::google},
            {"emailSignUp", LoginConnection::accountCreation},
            {"logIn", LoginConnection::all}};
        for (const auto &[name, connection] : buttons) {
            auto *button = view->findChild<QQuickItem *>(QLatin1String(name));
            QVERIFY2(button, name);
            // Emits the button's signal directly, so neither a window nor a mouse position is
            // needed. The clicks follow one another without a login being ended, so each replaces
            // the one before and its own login is the last on the list.
            QVERIFY(QMetaObject::invokeMethod(button, "clicked"));
            QCOMPARE(s.session->logins.last()->connection, connection);
        }
        // One login for each click, no more and no fewer.
        QCOMPARE(s.session->logins.size(), 4);
        auto *note = view->findChild<QQuickItem *>(QStringLiteral("continueInBrowser"));
        // Shown as long as a login is running, and gone again after Cancel below.
        QVERIFY(note && note->isVisible());
        QVERIFY(QMetaObject::invokeMethod(view->findChild<QQuickItem *>(QStringLiteral("cancelLogin")),
                                          "clicked"));
        QVERIFY(!s.model.isLoggingIn());
        QVERIFY(s.session->logins.last()->stop.stop_requested());
        QVERIFY(!note->isVisible());
    }

    // While a login waits on a page no browser could show, its address stands in place of the note,
    // whole and selectable; it goes when the presenter withdraws it.
    void withoutABrowserTheAddressShowsInPlaceOfTheNote() {
        Screen s;
        QQmlEngine engine;
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Vantrel/LoginView.qml")));
        // The test measures positions, so the view gets a definite size, given before its first
        // layout.
        std::unique_ptr<QObject> object(component.createWithInitialProperties(
            {{QStringLiteral("viewModel"), QVariant::fromValue(&s.model)},
             {QStringLiteral("width"), 390},
             {QStringLiteral("height"), 844}}));
        auto *view = qobject_cast<QQuickItem *>(object.get());
        QVERIFY2(view, qPrintable(component.errorString()));
        auto *note = view->findChild<QQuickItem *>(QStringLiteral("continueInBrowser"));
        auto *address = view->findChild<QQuickItem *>(QStringLiteral("loginPageAddress"));
        QVERIFY(note && address);
        s.model.login(LoginViewModel::All);
        QVERIFY(note->isVisible());
        QVERIFY(!address->isVisible());

        // Long enough to need several lines at this width, and with escapes in its query that a
        // display form of the URL could turn back into plain characters.
        const QUrl page(
            "http://127.0.0.1:47110/authorize?response_type=code&client_id="
            "VantrelLocalEmulatorClient000001&redirect_uri=http%3A%2F%2F127.0.0.1%3A52011%2Fcallback"
            "&code_challenge=q1cWnW3kM0t5ZkTq&code_challenge_method=S256&state=Xy7Kp2");
        // The checks follow without any event handling, so the new page has to reach the model and
        // the view during set() itself.
        s.pageToOpen->set(page);
        // The encoded form, so that the address can be pasted into a browser exactly as it was
        // made.
        QCOMPARE(s.model.pageToOpen(), QString::fromUtf8(page.toEncoded()));
        QVERIFY(address->isVisible());
        QCOMPARE(address->property("text").toString(), QString::fromUtf8(page.toEncoded()));
        QVERIFY(address->property("readOnly").toBool());
        QVERIFY(address->property("selectByMouse").toBool());
        // Wrapped within the panel, beside Cancel, and the note's row grows to hold it.
        auto *cancel = view->findChild<QQuickItem *>(QStringLiteral("cancelLogin"));
        // Both items are mapped into the view's coordinates, as their own positions count from
        // their parents and cannot be compared directly.
        const QRectF shown = address->mapRectToItem(view, QRectF(0, 0, address->width(), address->height()));
        QVERIFY(shown.right() <= cancel->mapRectToItem(view, QRectF(0, 0, cancel->width(), 1)).left());
        // 32 is the height of the row with the note alone, so a taller address has wrapped instead
        // of being cut to one line.
        QVERIFY(address->height() > 32);
        QCOMPARE(note->height(), address->height());
        // Selecting everything and reading it back shows that the wrapping adds no line breaks and
        // leaves nothing out of what the user copies.
        QMetaObject::invokeMethod(address, "selectAll");
        QCOMPARE(address->property("selectedText").toString(), QString::fromUtf8(page.toEncoded()));

        // An empty URL withdraws the page: the address goes and the row shrinks back to its 32,
        // although the login is still running.
        s.pageToOpen->set(QUrl());
        QVERIFY(!address->isVisible());
        QCOMPARE(note->height(), 32.0);
    }

    // Without a bottom safe area the panel keeps 24 points below its last button; with one it keeps
    // only the inset, and its black background reaches the bottom edge either way.
    void thePanelReachesTheBottomEdge_data() {
        QTest::addColumn<double>("inset");
        QTest::addColumn<double>("gap");
        QTest::newRow("no home indicator") << 0.0 << 24.0;
        // The inset takes the place of the 24 and is not added to it: the gap is 34, not 58.
        QTest::newRow("home indicator") << 34.0 << 34.0;
    }
    void thePanelReachesTheBottomEdge() {
        QFETCH(double, inset);
        QFETCH(double, gap);
        // The metrics are one shared object, so the inset set here would also apply to every later
        // view in this process.
        Styleguide::WindowMetrics *metrics = Styleguide::WindowMetrics::shared();
        metrics->setProperty("bottom", inset);
        // Reset by a guard because a failing check returns from the function early; a plain line
        // at the end would then be skipped and leave the inset to the tests that follow.
        const auto restore = qScopeGuard([metrics] { metrics->setProperty("bottom", 0.0); });
        Screen s;
        QQmlEngine engine;
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Vantrel/LoginView.qml")));
        std::unique_ptr<QObject> object(component.createWithInitialProperties(
            {{QStringLiteral("viewModel"), QVariant::fromValue(&s.model)},
             {QStringLiteral("width"), 390},
             {QStringLiteral("height"), 844}}));
        auto *view = qobject_cast<QQuickItem *>(object.get());
        QVERIFY2(view, qPrintable(component.errorString()));
        auto *panel = view->findChild<QQuickItem *>(QStringLiteral("buttonPanel"));
        auto *last = view->findChild<QQuickItem *>(QStringLiteral("logIn"));
        QVERIFY(panel && last);
        // The panel itself runs to the full height of 844 in both rows, so the gap measured below
        // lies inside it.
        QCOMPARE(panel->y() + panel->height(), 844.0);
        const QRectF button = last->mapRectToItem(view, QRectF(0, 0, last->width(), last->height()));
        // The button is mapped into the view first, so the gap is counted from the view's bottom
        // edge and not from the panel's.
        QCOMPARE(844.0 - button.bottom(), gap);
        QCOMPARE(button.left(), 24.0);
        // A margin of 24 on either side, which leaves 342.
        QCOMPARE(button.width(), 390.0 - 48);
        QCOMPARE(button.height(), 48.0);
    }

    void theLaunchScreenIsANavigationEvent() {
        ShellTestSupport::ShellFixture f;
        auto tracked = std::make_shared<QStringList>();
        TestSupport::TestWorld world;
        Platform::Container &services = world.container;
        // The fixture's services go in first and the recording tracker after them, both before
        // resolve() builds the model's dependencies.
        f.overrideIn(services);
        services.override(
            Vantrel::trackerKey,
            std::make_shared<Vantrel::Tracker>([tracked](const Analytics::AnalyticsEvent &event,
                                                         const auto &) { tracked->append(event.name()); }));
        Vantrel::RootViewModel root(Vantrel::RootViewModel::Dependencies::resolve(services));
        // Called by hand with no view involved, so the one event comes from the model.
        root.launchShown();
        QCOMPARE(*tracked, QStringList{QStringLiteral("iOS: Navigation: Launch")});
    }
};

VANTREL_GUI_TEST_CLASS(LoginScreenTest)
#include "LoginScreenTest.moc"
