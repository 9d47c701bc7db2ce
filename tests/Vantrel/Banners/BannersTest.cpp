// Banners: what each source state builds, the manager's ranking, storing and dismissal, the sources'
// mapping (an absent state removes nothing; the battery only behind its switch), and the recording
// banner's time text and level samples on a manual clock.
#include "Platform/Reactive/Throttle.h"
#include "Support/Await.h"
#include "Support/TestMain.h"
#include "Vantrel/UI/Banners/BannerBuilders.h"
#include "Vantrel/UI/Banners/BannerManager.h"
#include "Vantrel/UI/Banners/BannerSources.h"
#include "Vantrel/UI/Voice/MicrophoneAccess.h"

#include <QGuiApplication>

#include <limits>

using namespace Vantrel;
using Platform::Published;

namespace {

// Lets queued deliveries from the sources through the manager to the log finish. Tests call it
// after each change they want to see, since the log is not filled until the event loop has run.
void settle() {
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// The published banners as "kind:title", "none" for an absent one.
struct BannerLog {
    QStringList entries;
    QObject context;
    Platform::Subscription subscription;
    std::optional<BannerWithType> last;

    // Subscribing also delivers the current value, so a log starts with an entry of its own:
    // "none" while the manager has nothing to show. The callback captures this, so the log must
    // not be moved.
    explicit BannerLog(const BannerManager &manager) {
        subscription = manager.currentBannerPublisher().subscribe(
            &context, [this](const std::optional<BannerWithType> &banner) {
                // Set before the early return, so last becomes empty together with a "none" entry
                // and tests can check either one.
                last = banner;
                if (!banner) {
                    entries << QStringLiteral("none");
                    return;
                }
                // Null for a recording banner, which has no title, hence the fixed word below.
                // Other banners read like "5:Battery State", the number being the rank of their
                // kind.
                const auto *plain = banner->bannerStyle.banner();
                entries << QString::number(int(banner->typePriority)) + QLatin1Char(':') +
                               (plain ? plain->title.value_or(QString()) : QStringLiteral("waveform"));
            });
    }
};

// Message and link are the same for each status, so only the status can decide whether a banner is
// built.
API::ServerStatusResponse outage(API::ServerStatus status) {
    API::ServerStatusResponse response;
    response.status = status;
    response.message = QStringLiteral("Some answers are slow right now.");
    response.buttonUrl = QUrl(QStringLiteral("https://status.vantrel.example/incident"));
    response.buttonTitle = QStringLiteral("Status page");
    return response;
}

API::SunsetResponse sunset(API::SunsetStatus status) {
    API::SunsetResponse response;
    response.status = status;
    response.message = QStringLiteral("This version will stop working soon.");
    response.buttonUrl = QUrl(QStringLiteral("https://vantrel.example/download"));
    return response;
}

struct Sources {
    Published<std::optional<API::ServerStatusResponse>> failwhale{std::nullopt};
    Published<std::optional<API::SunsetResponse>> sunset{std::nullopt};
    Published<NetworkState> network{NetworkState::unknown};
    Published<std::optional<Tarvik::Thanks>> feedback{std::nullopt};
    Published<PowerState> power{PowerState::nominal};

    std::shared_ptr<BannerManager> manager(bool powerBanners) {
        // The manager receives a function and not the sources themselves. It captures this, so a
        // Sources object has to be declared before its manager and outlive it.
        return std::make_shared<BannerManager>([this, powerBanners] {
            return bannerSources({failwhale.publisher(), sunset.publisher(), network.publisher(),
                                  feedback.publisher(), power.publisher(), powerBanners});
        });
    }
};

} // namespace

class BannersTest : public QObject {
    Q_OBJECT

    // The voice rows' engine states, by row (a VeliskState is no test datum of its own).
    std::vector<Velisk::VeliskState> voiceStates_;
    // Shared by the rows and the voice source test. Nothing here advances it.
    std::shared_ptr<Platform::ManualClock> voiceClock_ = std::make_shared<Platform::ManualClock>();

private slots:
    void builders() {
        // Only a partial outage has a banner. It closes on tap, has no timer and carries the
        // response's message as its title, without a subtitle.
        const auto partial = Banners::outageBanner(outage(API::ServerStatus::partialOutage));
        QVERIFY(partial);
        QCOMPARE(partial->kind(), BannerStyle::Kind::info);
        QCOMPARE(partial->banner()->title, QStringLiteral("Some answers are slow right now."));
        QCOMPARE(partial->url(), QUrl(QStringLiteral("https://status.vantrel.example/incident")));
        QVERIFY(partial->closesOnTap());
        QVERIFY(!partial->autoDismissDelay());
        QVERIFY(!partial->banner()->subtitle);
        QVERIFY(!Banners::outageBanner(outage(API::ServerStatus::fullOutage)));
        QVERIFY(!Banners::outageBanner(outage(API::ServerStatus::normal)));

        const auto soft = Banners::sunsetBanner(sunset(API::SunsetStatus::softDeprecation));
        QVERIFY(soft);
        QCOMPARE(soft->banner()->title, QStringLiteral("This version will stop working soon."));
        QCOMPARE(soft->url(), QUrl(QStringLiteral("https://vantrel.example/download")));
        QVERIFY(soft->closesOnTap());
        // As with outages, only the middle state gives a banner: both a hard deprecation and a
        // supported version yield none.
        QVERIFY(!Banners::sunsetBanner(sunset(API::SunsetStatus::hardDeprecation)));
        QVERIFY(!Banners::sunsetBanner(sunset(API::SunsetStatus::supported)));

        const auto offline = Banners::networkBanner(NetworkState::unavailable);
        QVERIFY(offline);
        QCOMPARE(offline->banner()->title,
                 QStringLiteral("There is a problem with your internet connection."));
        QVERIFY(offline->closesOnTap());
        // An unknown or uncertain network counts as no problem, so the banner does not flash up
        // before the first real state is known.
        for (const auto state :
             {NetworkState::available, NetworkState::maybeAvailable, NetworkState::unknown})
            QVERIFY(!Banners::networkBanner(state));

        const auto thanks = Banners::thanksBanner({});
        QCOMPARE(thanks.banner()->title, QStringLiteral("Thank you for your feedback!"));
        // The thanks banner closes by its button and not by a tap, unlike the outage, sunset and
        // network banners above.
        QCOMPARE(thanks.banner()->closeableStyle, ClosableStyle::button);
        QVERIFY(!thanks.closesOnTap());
        // Every banner is a banner of its own.
        QVERIFY(Banners::thanksBanner({}).id() != thanks.id());
        QCOMPARE(thanks.id().size(), 36);

        // Power banners are returned directly and not as an optional, because nominal power has a
        // banner too. Whether one is shown is decided by the switch in the sources.
        QCOMPARE(Banners::powerBanner(PowerState::nominal).banner()->subtitle,
                 QStringLiteral("Your battery state is: nominal"));
        QCOMPARE(Banners::powerBanner(PowerState::conservative).banner()->subtitle,
                 QStringLiteral("Your battery state is: conservative"));
        QCOMPARE(Banners::powerBanner(PowerState::nominal).banner()->title, QStringLiteral("Battery State"));

        // Turns a number into a kind. Valid numbers run from 0 to 5, so both ends and the first
        // value beyond each are checked; outside the range the result is empty.
        QCOMPARE(bannerTypePriority(0), BannerTypePriority::sunset);
        QCOMPARE(bannerTypePriority(5), BannerTypePriority::power);
        QVERIFY(!bannerTypePriority(-1));
        QVERIFY(!bannerTypePriority(6));
    }

    // The voice engine's states as banners: kind, title and time, or none.
    void voiceBanners_data() {
        using Velisk::VeliskError;
        using Velisk::VeliskState;
        // Rows carry an index into voiceStates_, so the states have to be filled in here before
        // voiceBanners() reads them.
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("expected"); // "kind: title, seconds", or "none"
        const auto error = [](VeliskError::Kind kind) {
            VeliskState state = VeliskState::of(VeliskState::Kind::error);
            state.error = VeliskError(kind);
            return state;
        };
        VeliskState done = VeliskState::of(VeliskState::Kind::done);
        done.text = QStringLiteral("Pack an umbrella");
        // The states, the expected texts and the row names are three lists matched by position. A
        // new case needs an entry at the same place in each of them.
        voiceStates_ = {VeliskState::of(VeliskState::Kind::transcribing),
                        done,
                        VeliskState::of(VeliskState::Kind::done),
                        error(VeliskError::Kind::recordingTooShort),
                        error(VeliskError::Kind::microphoneAccessNotGranted),
                        error(VeliskError::Kind::transcriptionCancelled),
                        error(VeliskError::Kind::transcriptionAPIError),
                        VeliskState::of(VeliskState::Kind::preparing)};
        // The error texts are taken from VeliskError itself, so rewording a description does not
        // break these rows. The number is the delay in seconds, and "never" means that no delay is
        // set.
        const QStringList expected{
            "info: Converting..., never",
            "info: Text converted., 3",
            "error: Converted text is empty., 3",
            "error: " + VeliskError(VeliskError::Kind::recordingTooShort).errorDescription() + ", 5",
            "error: " + VeliskError(VeliskError::Kind::microphoneAccessNotGranted).errorDescription() +
                ", 10",
            "none",
            "none",
            "none"};
        // voiceBanners() looks for the name "microphone" to decide which row must have a link, so
        // renaming that row changes what is checked.
        const char *names[] = {"transcribing", "done",      "done empty", "too short",
                               "microphone",   "cancelled", "api error",  "preparing"};
        for (int i = 0; i < int(expected.size()); ++i)
            QTest::newRow(names[i]) << i << expected[i];
    }
    void voiceBanners() {
        QFETCH(int, row);
        QFETCH(QString, expected);
        const auto style = Banners::veliskBanner(voiceStates_.at(row), voiceClock_);
        // Without a banner there is nothing more to compare, so the row passes only if it expected
        // "none".
        if (!style) {
            QCOMPARE(QStringLiteral("none"), expected);
            return;
        }
        const Banner *banner = style->banner();
        // Null for a recording banner, so a waveform fails here and cannot pass as "info" in the
        // next step.
        QVERIFY(banner);
        const QString kind =
            style->kind() == BannerStyle::Kind::error ? QStringLiteral("error") : QStringLiteral("info");
        // QString::number prints a whole delay without decimals, so 3.0 matches the "3" in the
        // expected text.
        const QString seconds =
            banner->autoDismissDelay ? QString::number(*banner->autoDismissDelay) : QStringLiteral("never");
        QCOMPARE(kind + ": " + banner->title.value_or(QString()) + ", " + seconds, expected);
        // Only missing access links somewhere: to the app's microphone page.
        QCOMPARE(banner->url, QLatin1String(QTest::currentDataTag()) == u"microphone"
                                  ? std::optional<QUrl>(MicrophoneAccess::pageLink())
                                  : std::nullopt);
    }

    // Listening is the live recording banner; idle leaves the last voice banner alone.
    void theVoiceSourceFollowsTheEngine() {
        Platform::Published<Velisk::VeliskState> engine(
            Velisk::VeliskState::of(Velisk::VeliskState::Kind::idle));
        Sources others;
        // The final false is the battery switch, so no power source is built. The voice engine and
        // its clock are filled in afterwards.
        BannerSourceStates states{others.failwhale.publisher(), others.sunset.publisher(),
                                  others.network.publisher(),   others.feedback.publisher(),
                                  others.power.publisher(),     false};
        states.velisk = engine.publisher();
        states.clock = voiceClock_;
        auto sources = bannerSources(states);
        // Outage, sunset, network, feedback and voice. The voice source is the last one here,
        // which is why back() is used below.
        QCOMPARE(sources.size(), std::size_t(5));
        QStringList seen;
        // Each value names a kind and may lack a banner. An absent banner would be logged as
        // "none", so an idle state wrongly treated as a removal would be seen.
        auto subscription = sources.back().subscribe(this, [&seen](const OptionalBannerWithType &shown) {
            seen << (shown.banner
                         ? (shown.banner->recording() ? QStringLiteral("waveform")
                                                      : shown.banner->banner()->title.value_or(QString()))
                         : QStringLiteral("none"));
        });
        Platform::Published<double> time(1.0);
        Platform::Published<float> level(-30.0f);
        Velisk::VeliskState listening = Velisk::VeliskState::of(Velisk::VeliskState::Kind::listening);
        // The listening state carries publishers and not plain values, so time and level can
        // change without a new engine state and thus without a new banner.
        listening.recordingTime = time.publisher();
        listening.averagePower = level.publisher();
        engine.set(listening);
        engine.set(Velisk::VeliskState::of(Velisk::VeliskState::Kind::transcribing));
        engine.set(Velisk::VeliskState::of(Velisk::VeliskState::Kind::idle));
        // Four engine states reach the source, counting the idle one it starts with, but only two
        // entries are expected: idle adds none, neither at the start nor at the end. The extra
        // parentheses keep the macro from splitting the list at its comma.
        QTRY_COMPARE_WITH_TIMEOUT(seen, (QStringList{"waveform", "Converting..."}), TestSupport::eventWaitMs);
    }

    void nothingIsShownBeforeStartOrWhileSourcesAreQuiet() {
        Sources sources;
        const auto manager = sources.manager(false);
        BannerLog log(*manager);
        settle();
        QCOMPARE(log.entries, QStringList{"none"});
        manager->start();
        settle();
        QVERIFY(!manager->currentBannerWithType());
        // Starting may publish an absent banner again, so the entries are compared as a set: how
        // many there are does not matter, only that nothing but "none" appears.
        QCOMPARE(QSet<QString>(log.entries.begin(), log.entries.end()), QSet<QString>{"none"});
    }

    void theHighestKindIsShownAndAbsentStatesRemoveNothing() {
        Sources sources;
        // Both states are set before the manager starts, so it must pick up values that are
        // already there. The network ranks above the outage, which stays stored behind it.
        sources.network.set(NetworkState::unavailable);
        sources.failwhale.set(outage(API::ServerStatus::partialOutage));
        const auto manager = sources.manager(false);
        BannerLog log(*manager);
        manager->start();
        settle();
        QCOMPARE(log.last->typePriority, BannerTypePriority::network);
        // Thanks outranks the network; an absent thanks afterwards removes nothing.
        sources.feedback.set(Tarvik::Thanks{});
        settle();
        QCOMPARE(log.last->typePriority, BannerTypePriority::feedback);
        const auto firstThanks = log.last->bannerStyle.id();
        // A second thanks replaces the first one of its kind, and the new id shows that it is a
        // new banner and not the old one published again.
        sources.feedback.set(Tarvik::Thanks{});
        settle();
        QVERIFY(log.last->bannerStyle.id() != firstThanks);
        sources.feedback.set(std::nullopt);
        // Also clears the outage while it is hidden. Its banner must survive this, which is seen
        // further down when it comes to the front.
        sources.failwhale.set(std::nullopt);
        settle();
        QCOMPARE(log.last->typePriority, BannerTypePriority::feedback);
        // A present state without a banner removes its kind's.
        manager->dismiss(*log.last);
        settle();
        QCOMPARE(log.last->typePriority, BannerTypePriority::network);
        // Available is a present state without a banner, unlike an absent one, so it clears the
        // network's place and the stored outage is shown.
        sources.network.set(NetworkState::available);
        settle();
        QCOMPARE(log.last->typePriority, BannerTypePriority::failwhale);
        // A full outage builds no banner either, so it removes the partial outage's. That was the
        // last one stored, and nothing is left to show.
        sources.failwhale.set(outage(API::ServerStatus::fullOutage));
        settle();
        QVERIFY(!log.last);
    }

    void dismissalRemovesOnlyTheStoredBannerOfItsKind() {
        Sources sources;
        const auto manager = sources.manager(false);
        BannerLog log(*manager);
        manager->start();
        sources.feedback.set(Tarvik::Thanks{});
        settle();
        // A copy, because last is overwritten when the second thanks arrives.
        const auto first = *log.last;
        sources.feedback.set(Tarvik::Thanks{});
        settle();
        const auto published = log.entries.size();
        // This banner has already been replaced by a newer one of the same kind. Dismissal
        // compares ids, so a late dismissal, such as one from an old timer, must not take away the
        // newer banner.
        manager->dismiss(first);
        settle();
        QCOMPARE(log.entries.size(), published);
        QVERIFY(log.last->bannerStyle.id() != first.bannerStyle.id());
        manager->dismiss(*log.last);
        settle();
        QVERIFY(!log.last);
        // Nothing stored: nothing published.
        manager->dismiss(first);
        settle();
        // The one added entry is the "none" from the real dismissal. The two dismissals that
        // matched nothing added no entry.
        QCOMPARE(log.entries.size(), published + 1);
    }

    void theBatteryBannerFollowsItsSwitchAndOutranksTheRest() {
        for (const bool on : {false, true}) {
            Sources sources;
            sources.network.set(NetworkState::unavailable);
            const auto manager = sources.manager(on);
            BannerLog log(*manager);
            manager->start();
            settle();
            // Power is nominal here, so with the switch on its banner hides the network's; with it
            // off the same state has no effect.
            QCOMPARE(log.last->typePriority, on ? BannerTypePriority::power : BannerTypePriority::network);
            if (!on)
                continue;
            manager->dismiss(*log.last);
            settle();
            QCOMPARE(log.last->typePriority, BannerTypePriority::network);
            // A dismissal holds only for the banner that was stored. The next power state builds a
            // new one, which comes to the front again.
            sources.power.set(PowerState::conservative);
            settle();
            QCOMPARE(log.entries.last(), QStringLiteral("5:Battery State"));
        }
    }

    // Each source's values arrive in their order, and every update is published.
    void eachSourceKeepsItsOrder() {
        Sources sources;
        const auto manager = sources.manager(false);
        BannerLog log(*manager);
        manager->start();
        settle();
        // Drops what was logged on subscribing and starting, so the list below holds only the four
        // changes.
        log.entries.clear();
        sources.network.set(NetworkState::unavailable);
        sources.network.set(NetworkState::available);
        sources.network.set(NetworkState::unavailable);
        // Repeats the value on purpose: equal states are not merged, and each one builds and
        // publishes a banner again. All four are set before the loop runs, so none may be lost
        // while they wait in the queue.
        sources.network.set(NetworkState::unavailable);
        settle();
        QCOMPARE(log.entries, (QStringList{"2:There is a problem with your internet connection.", "none",
                                           "2:There is a problem with your internet connection.",
                                           "2:There is a problem with your internet connection."}));
    }

    void levelSamples_data() {
        QTest::addColumn<float>("decibels");
        // Real samples lie between 0 and 1, so -1 is free to mark a dropped level.
        QTest::addColumn<float>("sample"); // -1: dropped
        QTest::newRow("-5 dropped") << -5.0f << -1.0f;
        QTest::newRow("-4 dropped") << -4.0f << -1.0f;
        // Not a number fails every comparison, so a plain range check would not catch it; it must
        // not reach the waveform.
        QTest::newRow("not a number dropped") << std::numeric_limits<float>::quiet_NaN() << -1.0f;
        QTest::newRow("-50") << -50.0f << 0.0f;
        QTest::newRow("-20") << -20.0f << 1.0f;
        QTest::newRow("-35") << -35.0f << 0.5f;
        // (-160 + 50) / 30 is about -3.67 and is raised to 0.
        QTest::newRow("-160 clamped") << -160.0f << 0.0f;
        // (-6 + 50) / 30 is about 1.47 and is lowered to 1. This level is just below -5, where
        // dropping begins, so it is kept.
        QTest::newRow("-6 clamped") << -6.0f << 1.0f;
        QTest::newRow("silence") << -std::numeric_limits<float>::infinity() << 0.0f;
    }
    void levelSamples() {
        QFETCH(float, decibels);
        QFETCH(float, sample);
        const auto mapped = Banners::levelSample(decibels);
        if (sample < 0)
            QVERIFY(!mapped);
        else
            QCOMPARE(mapped, std::optional<float>(sample));
    }

    void recordingBannerStreamsOnTheClock() {
        auto clock = std::make_shared<Platform::ManualClock>();
        Published<double> time{0.0};
        Published<float> level{-35.0f};
        const auto banner = Banners::recordingBanner(time.publisher(), level.publisher(), clock);
        const auto style = BannerStyle::waveform(banner);
        // The style takes over the recording banner's id, so a dismissal by id works the same way
        // for a waveform.
        QCOMPARE(style.id(), banner.id);
        QVERIFY(!style.url() && !style.autoDismissDelay() && !style.closesOnTap());
        QStringList texts;
        QList<float> samples;
        // The subscriptions are kept in variables for the whole test, because they are what ties
        // the lambdas to the publishers.
        const auto textSubscription =
            banner.textPublisher->subscribe(this, [&](const QString &text) { texts << text; });
        const auto sampleSubscription =
            banner.samplesPublisher->subscribe(this, [&](const float &value) { samples << value; });
        settle();
        // The first level passes at once as (-35 + 50) / 30 = 0.5 and opens a 100 ms interval.
        QCOMPARE(samples, QList<float>{0.5f});
        // Within the interval only the latest counts, and at its end.
        level.set(-20.0f);
        level.set(-50.0f);
        settle();
        QCOMPARE(samples, QList<float>{0.5f});
        clock->advance(std::chrono::milliseconds(100));
        settle();
        // Of the two levels set meanwhile, -20 would have given 1 and is gone; -50 was the latest
        // and gives 0. Sending it opens the next interval.
        QCOMPARE(samples, (QList<float>{0.5f, 0.0f}));
        // A loud latest value is dropped after the throttle.
        level.set(-3.0f);
        clock->advance(std::chrono::milliseconds(100));
        settle();
        QCOMPARE(samples.size(), 2);
        // The interval closed empty: the next value passes at once.
        clock->advance(std::chrono::milliseconds(100));
        settle();
        // The dropped level had still opened an interval of its own, which is why one more empty
        // 100 ms had to pass. Now -20 arrives as 1 without the clock moving.
        level.set(-20.0f);
        settle();
        QCOMPARE(samples, (QList<float>{0.5f, 0.0f, 1.0f}));

        time.set(1.2);
        time.set(1.2);
        time.set(1.7);
        time.set(65.0);
        settle();
        // The time is not throttled, as the clock stands still here. The repeated 1.2 is skipped,
        // yet 1.7 is sent although it also reads "0:01": equal times are dropped, not equal texts.
        // Seconds are rounded down, and 65 becomes one minute and five seconds.
        QCOMPARE(texts, (QStringList{"0:00", "0:01", "0:01", "1:05"}));
    }
};

VANTREL_GUI_TEST_CLASS(BannersTest)
#include "BannersTest.moc"
