// The start of the process and the URLs handed to it: the set-up order of the process-wide facades
// (with the cached start-up switches missing, on or off), the core's set-up, and where each URL goes.
#include "DeepLinks/DeepLinks.h"
#include "Styleguide/Fonts.h"
#include "Support/Await.h"
#include "Support/RecordingLogger.h"
#include "Support/TestMain.h"
#include "Vantrel/AppSession.h"
#include "Vantrel/LoginPresenters.h"
#include "Vantrel/OpenUrlRouter.h"
#include "Vantrel/Startup.h"

#include <QFont>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QQuickStyle>

#include <cstdio>

using Vantrel::OnboardURLEvent;
using Vantrel::OpenUrlRouter;

namespace {

using FlagCache = QHash<QString, bool>;

// Every facade call as one line of text, in order.
class RecordingFacades final : public Vantrel::StartupFacades {
public:
    // Holds the flags a test wants cached. A name left out is reported as missing, which is a
    // different answer from a cached false.
    FlagCache cache;
    QStringList calls;

    void configure() override { calls << "configure"; }
    std::optional<bool> cachedRemoteFlag(const QString &name) override {
        // The lookup is recorded as well, so a test can see that the flags are read before the
        // facades that depend on them are set up.
        calls << "flag " + name;
        return cache.contains(name) ? std::optional(cache.value(name)) : std::nullopt;
    }
    void setupLogging(bool sampling) override {
        calls << QStringLiteral("logging sampling=") + (sampling ? "true" : "false");
    }
    void setupCrashReporting() override { calls << "crash reporting"; }
    void setupAnalytics(bool enabled) override {
        calls << QStringLiteral("analytics enabled=") + (enabled ? "true" : "false");
    }
    void configureAppearance() override { calls << "appearance"; }
    void logDebug(const QString &message) override { calls << "debug " + message; }
    void setMonitoringUserInfo(const QJsonObject &extra) override {
        calls << "monitoring user " + json(extra);
    }
    void setCrashReportingUserInfo(const QJsonObject &extra) override {
        calls << "crash user " + json(extra);
    }
    void setAnalyticsUserInfo(const std::optional<QString> &id) override {
        // A missing id is written as "none", so that a call without a user still shows in the
        // list.
        calls << "analytics user " + id.value_or("none");
    }
    void setAnalyticsDeviceId(const QString &id) override { calls << "analytics device " + id; }

private:
    static QString json(const QJsonObject &object) {
        // The compact form stays on one line without spaces, so tests can write the expected text
        // exactly.
        return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
    }
};

QByteArray printed(std::FILE *file) {
    // The stream was last written to, and C requires repositioning before it is read. Starting at
    // the beginning also means that each call returns everything written so far, not just what is
    // new.
    std::rewind(file);
    QByteArray bytes;
    char buffer[256];
    // The loop ends when fread delivers nothing more. 300 bytes, for example, arrive as 256 and
    // then 44. The stream is left at its end, so later output is appended.
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, file))
        bytes.append(buffer, qsizetype(n));
    return bytes;
}

} // namespace

class EntryTest : public QObject {
    Q_OBJECT

private slots:
    void facadesAreSetUpInOrder_data() {
        QTest::addColumn<FlagCache>("cache");
        QTest::addColumn<QString>("logging");
        QTest::addColumn<QString>("analytics");
        // With nothing cached the two switches fall to opposite sides: sampling is off and
        // analytics is on.
        QTest::newRow("first launch, empty cache") << FlagCache{} << "logging sampling=false"
                                                   << "analytics enabled=true";
        // The kill switch is inverted on its way to the facade: a cached true gives enabled=false.
        QTest::newRow("kill switch on")
            << FlagCache{{"analyticsKillswitch", true}} << "logging sampling=false"
            << "analytics enabled=false";
        // A cached false has the same effect as a missing entry, for both flags.
        QTest::newRow("both cached off")
            << FlagCache{{"analyticsKillswitch", false}, {"enableHeavyTrafficLogSampling", false}}
            << "logging sampling=false"
            << "analytics enabled=true";
        QTest::newRow("heavy-traffic sampling on")
            << FlagCache{{"enableHeavyTrafficLogSampling", true}} << "logging sampling=true"
            << "analytics enabled=true";
    }
    void facadesAreSetUpInOrder() {
        QFETCH(FlagCache, cache);
        QFETCH(QString, logging);
        QFETCH(QString, analytics);
        RecordingFacades facades;
        facades.cache = cache;
        std::FILE *out = std::tmpfile();
        Vantrel::setUpFacades(facades, out);
        // The banner and one line break have to be the whole output, so anything else printed
        // during the set-up fails here.
        QCOMPARE(printed(out), QByteArray(Vantrel::startupBanner) + '\n');
        std::fclose(out);
        // Both flags are read right after configure, because the logging and analytics calls take
        // their arguments from them. Only the logging and analytics lines differ between the data
        // rows.
        QCOMPARE(facades.calls,
                 (QStringList{"configure", "flag enableHeavyTrafficLogSampling", "flag analyticsKillswitch",
                              logging, "crash reporting", analytics, "appearance"}));

        // The core's set-up follows; the analytics calls are made also with analytics off.
        facades.calls.clear();
        Vantrel::AppSession session;
        // The core's set-up is what turns this on: it is false in a fresh session and true
        // afterwards. wantsNewThread is a separate flag and stays false, so starting up is not
        // mistaken for a request from a link.
        QVERIFY(!session.shouldStartWithNewThread());
        Vantrel::setUpCore(facades, session, "DEVICE-1");
        QVERIFY(session.shouldStartWithNewThread());
        QVERIFY(!session.wantsNewThread());
        // No user is known at this point, so the analytics id is cleared while the device id is
        // set for all three services.
        QCOMPARE(facades.calls, (QStringList{"debug Initializing the Vantrel core.",
                                             R"(monitoring user {"device_id":"DEVICE-1"})",
                                             R"(crash user {"device_id":"DEVICE-1"})", "analytics user none",
                                             "analytics device DEVICE-1"}));
    }

    // The process's appearance step sets up the design system: our own controls' style, the type
    // scale's fonts and its family as the application's font.
    void theAppearanceStepSetsUpTheDesignSystem() {
        // The real facades are used instead of the recorder, since the result to check is Qt's
        // process-wide state. Only the appearance step is called, not the rest of the set-up.
        Vantrel::ProcessFacades facades{Platform::DeploymentConfig()};
        facades.configureAppearance();
        QCOMPARE(QQuickStyle::name(), QStringLiteral("Basic"));
        QCOMPARE(QGuiApplication::font().family(), Styleguide::systemFamily());
    }

    void urlsGoWhereTheirRowSays_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("route");
        QTest::addColumn<QString>("logLine");
        using R = DeepLinks::Route;
        const QString dropped = "info: Dropped a link that no part of the app handles.";
        // The text after the two slashes is the URL's host, and the path is empty. The rows below
        // show that this link matches only in exactly this form.
        QTest::newRow("new conversation") << "vantrel://new-conversation" << int(R::newConversation)
                                          << "info: Starting a new conversation!";
        // The slash makes the path "/" instead of empty, which is enough to miss the route.
        QTest::newRow("new conversation, trailing slash")
            << "vantrel://new-conversation/" << int(R::unmatched) << dropped;
        QTest::newRow("new conversation, query")
            << "vantrel://new-conversation?x=1" << int(R::unmatched) << dropped;
        // Unlike the new-conversation link, this route is found by its path, so the query and the
        // fragment do not prevent a match.
        QTest::newRow("e-mail verification")
            << "vantrel://app/auth/email_verification?code=1#top" << int(R::emailVerify)
            << "info: Received email verification deep link";
        // With a single slash there is no host, but the path is the same as in the row above, and
        // so is the route.
        QTest::newRow("e-mail verification, no host")
            << "vantrel:/auth/email_verification" << int(R::emailVerify)
            << "info: Received email verification deep link";
        QTest::newRow("e-mail verification, extra component")
            << "vantrel://app/auth/email_verification/again" << int(R::unmatched) << dropped;
        // Here "auth" is read as the host, which leaves only /email_verification as the path, and
        // that matches no route.
        QTest::newRow("e-mail verification, host as first component")
            << "vantrel://auth/email_verification" << int(R::unmatched) << dropped;
        QTest::newRow("post-onboarding") << "vantrel://app/ext_callback" << int(R::authExtCallback)
                                         << "info: Received post onboarding deep link";
        QTest::newRow("sign-out") << "vantrel://app/logout" << int(R::authSignOut)
                                  << "info: Received onboarding signout deep link";
        // Only the app's own scheme reaches the onboarding rows.
        QTest::newRow("web page's logout") << "https://evil.example/logout" << int(R::unmatched) << dropped;
        QTest::newRow("web page's callback")
            << "https://evil.example/ext_callback" << int(R::unmatched) << dropped;
        QTest::newRow("other scheme's verification")
            << "other://x/auth/email_verification" << int(R::unmatched) << dropped;
        // The sign-in's loopback address is not a deep link, so this router drops it like any
        // other web address.
        QTest::newRow("identity callback")
            << "http://127.0.0.1:47110/callback?code=abc" << int(R::unmatched) << dropped;
    }
    void urlsGoWhereTheirRowSays() {
        QFETCH(QString, url);
        QFETCH(int, route);
        QFETCH(QString, logLine);
        auto session = std::make_shared<Vantrel::AppSession>();
        QList<OnboardURLEvent> onboarding;
        QStringList tracked;
        const auto logger = std::make_shared<TestSupport::RecordingLogger>();
        OpenUrlRouter::Dependencies d;
        d.appSession = session;
        d.onboarding = [&](OnboardURLEvent event) { onboarding.append(event); };
        d.track = [&](const Analytics::AnalyticsEvent &event,
                      const std::optional<Analytics::AnalyticsProperties> &) { tracked << event.name(); };
        d.log = Logging::Log(logger);
        const OpenUrlRouter router(d);
        // The route is checked on its own first, so a failure shows whether the matching or the
        // router's handling of the match is wrong.
        QCOMPARE(int(DeepLinks::route(QUrl(url))), route);
        int newThreads = 0;
        // Adding the bool counts true as 1 and false as 0, so a false value that is published does
        // not change the count.
        auto subscription =
            session->wantsNewThreadPublisher().subscribe(session, [&](bool value) { newThreads += value; });
        router.handle(QUrl(url));
        // Each URL leaves exactly one log line, including those that are dropped.
        QCOMPARE(logger->lines(), QStringList{logLine});
        const bool isNew = DeepLinks::Route(route) == DeepLinks::Route::newConversation;
        QCOMPARE(tracked, isNew ? QStringList{"iOS: Deep Link: New Thread"} : QStringList{});
        QCOMPARE(newThreads, isNew ? 1 : 0);
        // Routes missing from this table, newConversation and unmatched, must send nothing to
        // onboarding, and the comparison below then expects an empty list.
        const QHash<DeepLinks::Route, OnboardURLEvent> events{
            {DeepLinks::Route::emailVerify, OnboardURLEvent::emailVerify},
            {DeepLinks::Route::authExtCallback, OnboardURLEvent::authExtCallback},
            {DeepLinks::Route::authSignOut, OnboardURLEvent::authSignOut}};
        QCOMPARE(onboarding, events.contains(DeepLinks::Route(route))
                                 ? QList{events.value(DeepLinks::Route(route))}
                                 : QList<OnboardURLEvent>{});
        // A repeated new-conversation link asks again, although the flag is already true.
        if (isNew) {
            router.handle(QUrl(url));
            QCOMPARE(newThreads, 2);
        }
    }

    // Without a browser the login page's address is printed, and published while the login waits on
    // it; with one nothing is. The page ends, cancelled, when the login no longer needs it or the
    // login screen gives it up.
    void browserPresenterPrintsTheAddressWithoutABrowser() {
        std::FILE *out = std::tmpfile();
        QList<QUrl> opened;
        bool browser = false;
        Platform::SyncPublished<QUrl> pageToOpen;
        // The opener captures the browser flag by reference, so setting it further down changes
        // what this same presenter is told at its next login.
        Vantrel::BrowserLoginPresenter presenter(
            [&](const QUrl &url) {
                opened.append(url);
                return browser;
            },
            out, pageToOpen);
        const QUrl page("http://127.0.0.1:47110/authorize?client_id=x&state=y");
        std::stop_source stop;
        // A QCoro task starts running when it is called, not when it is awaited. The page has
        // therefore been offered, printed and published by the time this returns, and the task is
        // left waiting for its stop token.
        QCoro::Task<void> login = presenter.presentLogin(page, stop.get_token());
        QCOMPARE(opened, QList{page});
        QCOMPARE(printed(out), "No browser opened. To sign in, open this address in a browser:\n" +
                                   page.toEncoded() + "\n");
        QCOMPARE(pageToOpen.get(), page);
        // A login given up for another ends after the other began: the other's address stays.
        const QUrl next("http://127.0.0.1:47110/authorize?client_id=x&state=z");
        std::stop_source nextStop;
        QCoro::Task<void> nextLogin = presenter.presentLogin(next, nextStop.get_token());
        QCOMPARE(pageToOpen.get(), next);
        // The first login is stopped while the second one's address is published. Clearing the
        // address without checking whose it is would take the second page away.
        stop.request_stop();
        QVERIFY_THROWS_EXCEPTION(Platform::CancelledError, TestSupport::awaitTask(std::move(login)));
        QCOMPARE(pageToOpen.get(), next);
        nextStop.request_stop();
        QVERIFY_THROWS_EXCEPTION(Platform::CancelledError, TestSupport::awaitTask(std::move(nextLogin)));
        // The last login withdraws its own address as it ends, which leaves an empty URL.
        QCOMPARE(pageToOpen.get(), QUrl());

        browser = true;
        std::stop_source givenUp;
        QCoro::Task<void> again = presenter.presentLogin(page, givenUp.get_token());
        // Opening a browser does not finish the task either: it still waits, and ends with
        // CancelledError once stopped.
        givenUp.request_stop();
        QVERIFY_THROWS_EXCEPTION(Platform::CancelledError, TestSupport::awaitTask(std::move(again)));
        // Two attempts without a browser and one with it. The opener is asked each time, but the
        // printed notice below stays at two, counted over the whole output.
        QCOMPARE(opened.size(), 3);
        QCOMPARE(printed(out).count("No browser opened"), 2);
        QCOMPARE(pageToOpen.get(), QUrl());
        std::fclose(out);
    }
};

// The appearance test reads the application's font, which needs a QGuiApplication and so the GUI
// form of the macro.
VANTREL_GUI_TEST_CLASS(EntryTest)
#include "EntryTest.moc"
