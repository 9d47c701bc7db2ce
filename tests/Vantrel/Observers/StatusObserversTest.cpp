/*
 * Checks how the outage and sunset observers ask the back end for a status, how they time the next
 * request and what they publish. Each test scripts or holds the transport's answers, starts the
 * observer and moves a manual clock, so minutes pass without real waiting. The outage observer
 * polls without end, while the sunset observer stops asking after its first answer. Clock steps go
 * through advance(), which first waits until the expected number of sleepers is on the clock, so
 * that number is itself a check on what the observer is waiting for.
 */
#include "StatusClient.h"
#include "Vantrel/Observers/FailwhaleStateObserver.h"
#include "Vantrel/Observers/SunsetStateObserver.h"

#include "Support/Await.h"
#include "Support/TestMain.h"

using namespace std::chrono_literals;
using API::ServerStatus;
using API::SunsetStatus;
using ObserverTest::appSupportStatusPath;
using ObserverTest::serverStatusPath;
using ObserverTest::statusBody;
using TestSupport::runUntil;
using Vantrel::FailwhaleStateObserver;
using Vantrel::SunsetStateObserver;

namespace {

// Reduces an answer to its status, so that tests can compare it without the message. An absent
// answer stays absent: no check has succeeded yet, or the last one failed.
std::optional<ServerStatus> statusOf(const std::optional<API::ServerStatusResponse> &answer) {
    return answer ? std::optional(answer->status) : std::nullopt;
}
// The same for the sunset answer. The status is wrapped explicitly so that both branches of the
// conditional share one optional type.
std::optional<SunsetStatus> statusOf(const std::optional<API::SunsetResponse> &answer) {
    return answer ? std::optional(answer->status) : std::nullopt;
}

// An outage observer with a record of what it publishes. The base is constructed first, so the
// client, the clock and the logger exist when the observer is made from them.
struct Outage : ObserverTest::StatusClient {
    Outage() {
        FailwhaleStateObserver::Options options;
        options.log = Logging::Log(logger);
        observer = std::make_unique<FailwhaleStateObserver>(api, clock, options);
        // Subscribed before any test can call start(), so the initial absent value is recorded as
        // well.
        subscription = observer->state().publisher().subscribeSink(
            [this](const std::optional<API::ServerStatusResponse> &answer) {
                published.append(statusOf(answer));
            });
    }
    std::optional<ServerStatus> status() const { return statusOf(observer->state().get()); }
    int requests() const { return requestsTo(serverStatusPath); }
    // Whether this many answers have been published since the observer was made.
    bool answered(int answers) {
        // One more than the answers because of that initial value: answered(1) waits for two
        // entries. The match is exact, so a surplus value makes the wait time out.
        return runUntil([&] { return published.size() == answers + 1; }, TestSupport::eventWaitMs);
    }
    std::unique_ptr<FailwhaleStateObserver> observer;
    // Every value of the state, the initial absent one first.
    QList<std::optional<ServerStatus>> published;
    // Declared last and so ended first, before the list its sink writes to and the observer it
    // listens to are destroyed.
    Platform::Subscription subscription;
};

// Keeps no record, since the sunset tests look at the current state and at the number of requests.
struct Sunset : ObserverTest::StatusClient {
    Sunset() {
        SunsetStateObserver::Options options;
        options.log = Logging::Log(logger);
        observer = std::make_unique<SunsetStateObserver>(api, clock, options);
    }
    std::optional<SunsetStatus> status() const { return statusOf(observer->state().get()); }
    int requests() const { return requestsTo(appSupportStatusPath); }
    std::unique_ptr<SunsetStateObserver> observer;
};

} // namespace

// The second argument of advance() is the number of sleepers to wait for, one by default. Zero
// means that the observer must have nothing left to wait for on the clock.
class StatusObserversTest : public QObject {
    Q_OBJECT

private slots:
    void outageIsCheckedAtStartThenAMinuteAfterEachCheck() {
        Outage outage;
        outage.transport->route(serverStatusPath, statusBody("partial_outage"));
        outage.observer->start();
        // Counted right after start(): the first request goes out at once, not after an interval
        // or a turn of the event loop.
        QCOMPARE(outage.requests(), 1);
        QVERIFY(outage.answered(1));
        QCOMPARE(outage.status(), std::optional(ServerStatus::partialOutage));

        QVERIFY(outage.advance(59s));
        // Moves no time. It waits until the poll is asleep on the clock again, so a request sent
        // too early would be counted by the next line.
        QVERIFY(outage.advance(0s));
        QCOMPARE(outage.requests(), 1);
        // 59 s and 1 s complete the minute, and only now may the second request go out.
        QVERIFY(outage.advance(1s));
        QTRY_COMPARE_WITH_TIMEOUT(outage.requests(), 2, TestSupport::eventWaitMs);
        QVERIFY(outage.answered(2));
        // Replaces the route, so the check after the next minute is the first to see the outage
        // end.
        outage.transport->route(serverStatusPath, statusBody("normal"));
        QVERIFY(outage.advance(60s));
        QTRY_COMPARE_WITH_TIMEOUT(outage.requests(), 3, TestSupport::eventWaitMs);
        QVERIFY(outage.answered(3));
        // The second partial outage is in the list too: each answer is published, even one that
        // repeats the state.
        QCOMPARE(outage.published,
                 (QList<std::optional<ServerStatus>>{std::nullopt, ServerStatus::partialOutage,
                                                     ServerStatus::partialOutage, ServerStatus::normal}));
        // One line for each of the three checks and nothing else.
        QCOMPARE(outage.logger->lines(), QStringList(3, QStringLiteral("debug: Requesting Failwhale check")));
        // The requests ask for no forced status.
        for (const auto &request : outage.transport->requestsTo(serverStatusPath))
            QVERIFY(!request.url.hasQuery());
    }

    void aSecondStartAddsNoCheckAndNoPoll() {
        Outage outage;
        outage.transport->route(serverStatusPath, statusBody("normal"));
        outage.observer->start();
        outage.observer->start();
        QVERIFY(outage.answered(1));
        // Expects exactly one sleeper. A second start that had begun its own poll would leave two,
        // and the wait would fail here.
        QVERIFY(outage.advance(60s));
        QTRY_COMPARE_WITH_TIMEOUT(outage.requests(), 2, TestSupport::eventWaitMs);
        QVERIFY(outage.answered(2));
        // Lets the poll go back to sleep first, so an extra request from a second loop would
        // already be counted.
        QVERIFY(outage.advance(0s));
        QCOMPARE(outage.requests(), 2);
    }

    void aSlowAnswerDelaysThePollInsteadOfOverlappingIt() {
        Outage outage;
        outage.transport->route(serverStatusPath, statusBody("normal"));
        outage.transport->holdRequestsTo(serverStatusPath);
        outage.observer->start();
        // Index 0 is the check made by start(). Answering it lets the first interval begin.
        outage.transport->answerHeld(0, statusBody("normal"));
        QVERIFY(outage.advance(60s));
        // Answered requests stay in the list, so the poll's request is the second entry, index 1.
        QTRY_COMPARE_WITH_TIMEOUT(outage.transport->held.size(), 2, TestSupport::eventWaitMs);
        // The poll's request is still unanswered after 20 s (the time-out's sleeper waits too).
        QVERIFY(outage.advance(20s, 1));
        // Still a single sleeper, the time-out of the open request: the next interval has not
        // begun alongside it.
        QVERIFY(outage.advance(0s, 1));
        QCOMPARE(outage.requests(), 2);
        outage.transport->answerHeld(1, statusBody("full_outage"));
        QTRY_COMPARE_WITH_TIMEOUT(outage.status(), std::optional(ServerStatus::fullOutage),
                                  TestSupport::eventWaitMs);
        // The next interval counts from the answer, not from the request.
        QVERIFY(outage.advance(59s));
        QVERIFY(outage.advance(0s));
        QCOMPARE(outage.requests(), 2);
        QVERIFY(outage.advance(1s));
        QTRY_COMPARE_WITH_TIMEOUT(outage.requests(), 3, TestSupport::eventWaitMs);
    }

    void aRetryChecksOnceWithoutShiftingThePoll() {
        Outage outage;
        outage.transport->route(serverStatusPath, statusBody("full_outage"));
        outage.observer->start();
        QTRY_COMPARE_WITH_TIMEOUT(outage.status(), std::optional(ServerStatus::fullOutage),
                                  TestSupport::eventWaitMs);
        // Half of the interval, so the retry falls in the middle of the poll's sleep.
        QVERIFY(outage.advance(30s));
        outage.transport->route(serverStatusPath, statusBody("normal"));
        outage.observer->check();
        // check() asks immediately, without waiting for the poll.
        QCOMPARE(outage.requests(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(outage.status(), std::optional(ServerStatus::normal),
                                  TestSupport::eventWaitMs);
        // 30 s and 30 s reach the minute of the first check. Had the retry restarted the interval,
        // the third request would be due only at 90 s.
        QVERIFY(outage.advance(30s));
        QTRY_COMPARE_WITH_TIMEOUT(outage.requests(), 3, TestSupport::eventWaitMs);
    }

    void aFailedCheckLiftsTheOutage() {
        Outage outage;
        // The two answers are handed out in this order: the first check gets the outage and the
        // second one the error page.
        outage.transport->answer(200, statusBody("full_outage"));
        outage.transport->answer(503, "<html>Service Unavailable</html>");
        outage.observer->start();
        QTRY_COMPARE_WITH_TIMEOUT(outage.status(), std::optional(ServerStatus::fullOutage),
                                  TestSupport::eventWaitMs);
        outage.observer->check();
        QTRY_COMPARE_WITH_TIMEOUT(outage.requests(), 2, TestSupport::eventWaitMs);
        // The failed check makes the state absent instead of keeping the last answer, so an outage
        // is not shown on the strength of old news.
        QTRY_COMPARE_WITH_TIMEOUT(outage.status(), std::optional<ServerStatus>(), TestSupport::eventWaitMs);
    }

    // Numbered checks: the retry's answer came first and stays; the older one arriving later is dropped.
    void anOlderAnswerArrivingLateIsDropped() {
        Outage outage;
        outage.transport->holdRequestsTo(serverStatusPath);
        outage.observer->start();
        outage.observer->check();
        // Both requests are open: index 0 from start() and index 1 from check(), which is the
        // newer one.
        QCOMPARE(outage.transport->held.size(), 2);
        outage.transport->answerHeld(1, statusBody("full_outage"));
        QTRY_COMPARE_WITH_TIMEOUT(outage.status(), std::optional(ServerStatus::fullOutage),
                                  TestSupport::eventWaitMs);
        outage.transport->answerHeld(0, statusBody("normal"));
        QVERIFY(runUntil([&] { return outage.clock->pendingSleepers() == 1; }, TestSupport::eventWaitMs));
        QCOMPARE(outage.status(), std::optional(ServerStatus::fullOutage));
        // Dropped means not published at all: the late "normal" appears neither as the state nor
        // as a passing value.
        QCOMPARE(outage.published,
                 (QList<std::optional<ServerStatus>>{std::nullopt, ServerStatus::fullOutage}));
    }

    // A request that never answers ends at the time-out as a failed check, and the poll goes on.
    void aHungRequestTimesOutAndThePollGoesOn() {
        Outage outage;
        outage.transport->answer(200, statusBody("full_outage"));
        outage.observer->start();
        QTRY_COMPARE_WITH_TIMEOUT(outage.status(), std::optional(ServerStatus::fullOutage),
                                  TestSupport::eventWaitMs);
        // Held only now, after the first check was answered, so the first held request is the
        // poll's.
        outage.transport->holdRequestsTo(serverStatusPath);
        QVERIFY(outage.advance(60s));
        QTRY_COMPARE_WITH_TIMEOUT(outage.transport->held.size(), 1, TestSupport::eventWaitMs);
        // The sleeper here is the request's time-out. After 29 s the request must still be open,
        // and one more second ends it at 30 s.
        QVERIFY(outage.advance(29s, 1));
        QVERIFY(outage.advance(0s, 1));
        QCOMPARE(outage.transport->stoppedHeld, 0);
        QVERIFY(outage.advance(1s, 1));
        // The time-out stops the request itself and does not just ignore its answer.
        QTRY_COMPARE_WITH_TIMEOUT(outage.transport->stoppedHeld, 1, TestSupport::eventWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(outage.status(), std::optional<ServerStatus>(), TestSupport::eventWaitMs);
        // The interval counts from the time-out: the request began at 60 s, ended at 90 s, and the
        // next one goes out at 150 s.
        QVERIFY(outage.advance(60s));
        QTRY_COMPARE_WITH_TIMEOUT(outage.transport->held.size(), 2, TestSupport::eventWaitMs);
    }

    void debugOutageLastsUntilTheNextCheck() {
        Outage outage;
        outage.transport->route(serverStatusPath, statusBody("normal"));
        outage.observer->start();
        QTRY_COMPARE_WITH_TIMEOUT(outage.status(), std::optional(ServerStatus::normal),
                                  TestSupport::eventWaitMs);
        // Publishes a made-up answer at once, without a request and without touching the poll.
        outage.observer->triggerDebugState(ServerStatus::fullOutage);
        API::ServerStatusResponse expected;
        expected.status = ServerStatus::fullOutage;
        expected.message = QStringLiteral("Vantrel is experiencing intermittent failures");
        expected.buttonUrl = QUrl(QStringLiteral("https://status.vantrel.example/"));
        // Compares the whole answer, with the message and the button's address, not just the
        // status.
        QCOMPARE(outage.observer->state().get(), std::optional(expected));
        // The poll's real answer, still "normal", then replaces the debug state.
        QVERIFY(outage.advance(60s));
        QTRY_COMPARE_WITH_TIMEOUT(outage.status(), std::optional(ServerStatus::normal),
                                  TestSupport::eventWaitMs);
    }

    void sunsetIsCheckedOnceWithoutAForcedStatus() {
        Sunset sunset;
        sunset.transport->route(appSupportStatusPath, statusBody("soft_deprecation", "Update soon"));
        sunset.observer->start();
        sunset.observer->start();
        QTRY_COMPARE_WITH_TIMEOUT(sunset.status(), std::optional(SunsetStatus::softDeprecation),
                                  TestSupport::eventWaitMs);
        // No sleeper may remain: after an answer there is neither a time-out nor a retry to wait
        // for.
        QVERIFY(sunset.advance(0s, 0));
        QCOMPARE(sunset.requests(), 1);
        QVERIFY(!sunset.transport->requests.first().url.hasQuery());
        // A single line, so the second start() did not begin a check of its own.
        QCOMPARE(sunset.logger->lines(), QStringList{QStringLiteral("debug: Requesting Sunset check")});
    }

    // A failed check is tried again every minute until one answer arrives, then never again.
    void aFailedSunsetCheckIsRetriedUntilAnswered() {
        Sunset sunset;
        sunset.transport->answer(500, "{}");
        sunset.transport->answer(502, "");
        // Takes over once the two queued failures are used up, so the third check is the one that
        // succeeds.
        sunset.transport->route(appSupportStatusPath, statusBody("supported"));
        sunset.observer->start();
        QVERIFY(sunset.advance(59s));
        QCOMPARE(sunset.requests(), 1);
        // A failure publishes no status: the state is still absent while the retry waits.
        QCOMPARE(sunset.status(), std::optional<SunsetStatus>());
        QVERIFY(sunset.advance(1s));
        QTRY_COMPARE_WITH_TIMEOUT(sunset.requests(), 2, TestSupport::eventWaitMs);
        // The checks run at 0 s, 60 s and 120 s, and the last one brings the answer.
        QVERIFY(sunset.advance(60s));
        QTRY_COMPARE_WITH_TIMEOUT(sunset.status(), std::optional(SunsetStatus::supported),
                                  TestSupport::eventWaitMs);
        // The wait for zero sleepers shows that the retries have ended.
        QVERIFY(sunset.advance(0s, 0));
        QCOMPARE(sunset.requests(), 3);
    }

    void debugSunsetStaysForTheRun() {
        Sunset sunset;
        // Keeps the first check open, so that the debug state is set while a real answer is still
        // on its way.
        sunset.transport->holdRequestsTo(appSupportStatusPath);
        sunset.observer->start();
        sunset.observer->triggerDebugState(SunsetStatus::hardDeprecation);
        API::SunsetResponse expected;
        expected.status = SunsetStatus::hardDeprecation;
        expected.message = QStringLiteral("This version of the app will be sunset soon!");
        expected.buttonUrl = QUrl(QStringLiteral("https://tarvik.example/"));
        QCOMPARE(sunset.observer->state().get(), std::optional(expected));
        // The check that began before it answers later and changes nothing; nothing is asked again.
        sunset.transport->answerHeld(0, statusBody("supported"));
        // With the held request answered, the time-out's sleeper has to go and no retry may take
        // its place.
        QVERIFY(sunset.advance(0s, 0));
        // Two full retry intervals, in which a loop that was still running would have asked again.
        QVERIFY(sunset.advance(120s, 0));
        QCOMPARE(sunset.observer->state().get(), std::optional(expected));
        QCOMPARE(sunset.requests(), 1);
    }
};

VANTREL_TEST_CLASS(StatusObserversTest)
#include "StatusObserversTest.moc"
