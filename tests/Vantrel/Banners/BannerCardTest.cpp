// The banner card: the style table, its taps (close, tap to close, a link opened through the policy
// and then dismissed), dismissal after the banner's delay on a manual clock with one timer per
// banner, the recording banner's live text and its sliding window of 40 samples, and the card drawn
// in each style (saved as pictures, light and dark, when VANTREL_SCENE_DIR names a folder).
#include "Styleguide/Appearance.h"
#include "Support/Await.h"
#include "Support/TestMain.h"
#include "TVKMarkdown/Views/LinkPolicy.h"
#include "Vantrel/UI/Banners/BannerBuilders.h"
#include "Vantrel/UI/Banners/BannerCardModel.h"
#include "Vantrel/UI/Blocking/ServiceLinks.h"
#include "Vantrel/UI/Voice/MicrophoneAccess.h"

#include <QDir>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

using namespace Vantrel;
using Platform::Published;

namespace {

// Runs the event loop three times without waiting for real time, so queued updates, and any work
// they queue in turn, are handled before the test reads the card. Delays are not covered: those
// need the manual clock to be advanced.
void settleCards() {
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

Banner plain(const QString &title, ClosableStyle closing, std::optional<QUrl> url = std::nullopt,
             std::optional<double> delay = std::nullopt, std::optional<QString> subtitle = std::nullopt) {
    // Counts through the whole run, so each call yields a different id (banner-1, banner-2 and so
    // on). The number depends on which tests ran before, so compare with the banner's own id
    // rather than a literal.
    static int next = 0;
    Banner banner;
    banner.id = QStringLiteral("banner-%1").arg(++next);
    banner.title = title;
    banner.subtitle = std::move(subtitle);
    banner.url = std::move(url);
    banner.closeableStyle = closing;
    banner.autoDismissDelay = delay;
    return banner;
}

// A card over a published banner, recording its dismissals and the links it opens.
struct Card {
    // Declared before the card because members are built in order and the card takes this
    // publisher and the clock in its initialiser.
    Published<std::optional<BannerWithType>> current{std::nullopt};
    std::shared_ptr<Platform::ManualClock> clock = std::make_shared<Platform::ManualClock>();
    // Holds the ids of dismissed banners. The callback only records them and leaves current as it
    // is, so a test that wants the card hidden has to publish std::nullopt itself.
    QStringList dismissed;
    int microphonePages = 0;
    QList<QUrl> opened;
    // The callbacks capture this, so a Card has to stay where it was built.
    BannerCardModel card{
        current.publisher(), [this](const BannerWithType &b) { dismissed << b.bannerStyle.id(); }, clock,
        [this] { ++microphonePages; }, std::make_shared<TVKMarkdown::LinkPolicy>([this](const QUrl &url) {
            // Keeps the URL and reports success, so links that pass the policy can be checked
            // without starting a browser.
            opened << url;
            return true;
        })};

    // Publishes the banner and settles before returning, so callers can check the card on their
    // next line.
    void show(BannerStyle style, BannerTypePriority kind = BannerTypePriority::network) {
        current.set(BannerWithType{std::move(style), kind});
        settleCards();
    }
};

} // namespace

class BannerCardTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // Qt wants the graphics API chosen before the first QQuickWindow is made, so this belongs
        // here and not in cardsAreDrawn. The software renderer also lets the windows be drawn
        // without a GPU.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        ServiceLinks::setBackendOrigin(QUrl(QStringLiteral("https://api.vantrel.example")));
    }

    // The column names and types must match the QFETCH lines in styles(). In the calls to plain,
    // an empty {} stands for an absent URL or delay.
    void styles_data() {
        QTest::addColumn<BannerStyle>("style");
        QTest::addColumn<int>("expectedStyle");
        QTest::addColumn<bool>("closeButton");
        QTest::addColumn<bool>("link");
        QTest::addColumn<bool>("closesOnTap");
        const QUrl page(QStringLiteral("https://status.vantrel.example"));
        QTest::newRow("info, not closable")
            << BannerStyle::info(plain("Title", ClosableStyle::notClosable, {}, {}, QStringLiteral("Sub")))
            << int(BannerCardModel::Info) << false << false << false;
        QTest::newRow("error, tap to close")
            << BannerStyle::error(plain("Oops", ClosableStyle::tapBanner, {}, 5))
            << int(BannerCardModel::Error) << false << false << true;
        QTest::newRow("info with a close button and a link")
            << BannerStyle::info(plain("Thanks", ClosableStyle::button, page)) << int(BannerCardModel::Info)
            << true << true << false;
        // A recording banner without text or sample publishers: it has a style and an id but no
        // live data, and it can be closed neither by a tap nor by a button.
        QTest::newRow("recording") << BannerStyle::waveform(
                                          {QStringLiteral("rec"), std::nullopt, std::nullopt})
                                   << int(BannerCardModel::Waveform) << false << false << false;
    }
    void styles() {
        QFETCH(BannerStyle, style);
        QFETCH(int, expectedStyle);
        QFETCH(bool, closeButton);
        QFETCH(bool, link);
        QFETCH(bool, closesOnTap);
        Card c;
        QVERIFY(!c.card.shown());
        c.show(style);
        QVERIFY(c.card.shown());
        QCOMPARE(int(c.card.style()), expectedStyle);
        QCOMPARE(c.card.hasCloseButton(), closeButton);
        QCOMPARE(c.card.hasLink(), link);
        QCOMPARE(c.card.closesOnTap(), closesOnTap);
        // A card that does not close on tap and has no close button never dismisses itself.
        c.card.tap();
        // Called on every row, also where there is no close button; there it has to do nothing.
        c.card.close();
        // Each of the two ways to close adds one dismissal if the style allows it. The error row
        // gives 1 + 0, the row with a button and a link gives 0 + 1, and the plain info and
        // recording rows give 0.
        QCOMPARE(c.dismissed.size(), int(closesOnTap) + int(closeButton));
        // The dismissals above did not change the published value, so the card hides only once an
        // absent banner is published.
        c.current.set(std::nullopt);
        settleCards();
        QVERIFY(!c.card.shown());
    }

    // A tap on a card with a link opens it through the policy, then closes the card when it closes
    // on tap; links of other schemes than https are never opened.
    void linksOpenThroughThePolicy() {
        Card c;
        const QUrl page(QStringLiteral("https://status.vantrel.example/incident"));
        // The builder returns an optional. Dereferencing it is fine for partialOutage, but a full
        // outage or a normal status yields no banner.
        c.show(*Banners::outageBanner({API::ServerStatus::partialOutage, QStringLiteral("Slow"), page, {}}));
        c.card.tap();
        QCOMPARE(c.opened, QList<QUrl>{page});
        QCOMPARE(c.dismissed.size(), 1);
        for (const auto *link :
             {"file:///etc/passwd", "javascript:alert(1)", "http://status.vantrel.example"}) {
            // Each pass publishes a new banner with a refused link. The tap still closes the card,
            // so a refused link does not leave the banner stuck on screen.
            c.show(*Banners::outageBanner({API::ServerStatus::partialOutage,
                                           QStringLiteral("Slow"),
                                           QUrl(QString::fromLatin1(link)),
                                           {}}));
            c.card.tap();
        }
        QCOMPARE(c.opened, QList<QUrl>{page});
        // One dismissal for the https link plus three for the refused ones, while the list of
        // opened links still holds just the first page.
        QCOMPARE(c.dismissed.size(), 4);
        QCOMPARE(c.microphonePages, 0);
    }

    // The microphone banner's link stays in the app: it opens the microphone page, never a browser.
    void theMicrophoneLinkOpensTheAppsPage() {
        Card c;
        Velisk::VeliskState state = Velisk::VeliskState::of(Velisk::VeliskState::Kind::error);
        state.error = Velisk::VeliskError(Velisk::VeliskError::Kind::microphoneAccessNotGranted);
        // The link comes from the builder, not from the test: the error kind for missing
        // microphone access is what gives this banner its URL.
        c.show(*Banners::veliskBanner(state, c.clock));
        QVERIFY(c.card.hasLink());
        c.card.tap();
        // The tap reaches the microphone callback and bypasses the recording link opener, and it
        // still dismisses the card like any other tap-to-close banner.
        QCOMPARE(c.microphonePages, 1);
        QVERIFY(c.opened.isEmpty());
        QCOMPARE(c.dismissed.size(), 1);
    }

    // Delays are in seconds while the clock is advanced in milliseconds. A delay of 3 must hold at
    // 2999 ms and fire at 3000 ms.
    void dismissalAfterTheDelay() {
        Card c;
        const auto timed =
            BannerStyle::error(plain("Converted text is empty.", ClosableStyle::tapBanner, {}, 3));
        c.show(timed);
        // The same banner again (an update of another kind republishes it): still one timer.
        c.show(timed);
        c.clock->advance(std::chrono::milliseconds(2999));
        settleCards();
        QVERIFY(c.dismissed.isEmpty());
        c.clock->advance(std::chrono::milliseconds(1));
        settleCards();
        // Compares the whole list, so a second timer started by the repeated banner would show up
        // as a duplicate id.
        QCOMPARE(c.dismissed, QStringList{timed.id()});
        // Zero and negative delays count as no delay. They must neither dismiss at once nor leave
        // a timer behind, even after a minute on the clock.
        for (const double delay : {0.0, -1.0}) {
            c.show(BannerStyle::info(plain("No timer", ClosableStyle::tapBanner, {}, delay)));
            c.clock->advance(std::chrono::seconds(60));
            settleCards();
        }
        c.show(BannerStyle::info(plain("No delay", ClosableStyle::tapBanner)));
        c.clock->advance(std::chrono::seconds(60));
        settleCards();
        QCOMPARE(c.dismissed.size(), 1);
        // No dismissals alone would not prove that no timer was started, so the clock is also
        // asked whether anything is still waiting on it.
        QCOMPARE(c.clock->pendingSleepers(), 0);
    }

    void recordingShowsTheLatestTimeAndASlidingWindow() {
        Card c;
        Published<double> time{0.0};
        Published<float> level{-50.0f};
        // The banner and the card share one clock, so advancing it below also moves the throttle
        // on the level samples.
        c.show(BannerStyle::waveform(Banners::recordingBanner(time.publisher(), level.publisher(), c.clock)),
               BannerTypePriority::velisk);
        QVERIFY(c.card.hasLiveText());
        auto *samples = c.card.samples();
        QVERIFY(samples);
        // The window has its full number of rows from the first sample on, so the waveform keeps
        // its width while the recording starts.
        QCOMPARE(samples->rowCount(), BannerCardModel::waveformSampleCount);
        // The first time and level arrived with the banner's publishers.
        QCOMPARE(c.card.liveText(), QStringLiteral("0:00"));
        // Levels from -50 to -20 decibels map onto 0 to 1, so the starting level of -50 gives (-50
        // + 50) / 30 = 0.
        QCOMPARE(samples->samples().back().value, 0.0f);
        // Copies the ids before the next sample arrives, because the model changes in place and
        // the old order would be lost.
        std::vector<QString> before;
        for (const auto &sample : samples->samples())
            before.push_back(sample.id);
        // The first level opened a 100 ms throttle interval. Ending it before setting the next
        // level lets that level through at once.
        c.clock->advance(std::chrono::milliseconds(100));
        level.set(-35.0f);
        time.set(7.0);
        settleCards();
        QCOMPARE(c.card.liveText(), QStringLiteral("0:07"));
        QCOMPARE(samples->rowCount(), BannerCardModel::waveformSampleCount);
        // -35 decibels gives (-35 + 50) / 30 = 0.5.
        QCOMPARE(samples->samples().back().value, 0.5f);
        // Every sample but the oldest stays with its id, one place further on.
        for (size_t i = 1; i < before.size(); ++i)
            QCOMPARE(samples->samples()[i - 1].id, before[i]);
        // The row count stays the same when a sample is added, so a new id at the end is what
        // shows that the window moved.
        QVERIFY(samples->samples().back().id != before.back());
        // Without publishers: "--:--" and no window.
        c.show(BannerStyle::waveform({QStringLiteral("quiet"), std::nullopt, std::nullopt}));
        QVERIFY(!c.card.hasLiveText());
        QCOMPARE(c.card.liveText(), QStringLiteral("--:--"));
        // With no sample publisher there is no model at all, so callers must allow for null. The
        // pointer fetched earlier belonged to the previous banner and is not used again.
        QVERIFY(!c.card.samples());
        // A window of size zero must drop what is appended instead of growing or removing a row it
        // does not have.
        WaveformSamples empty(0);
        empty.append(1);
        QCOMPARE(empty.rowCount(), 0);
    }

    void cardsAreDrawn() {
        struct Scene {
            QString name;
            BannerStyle style;
        };
        Published<float> level{-30.0f};
        Published<double> time{12.0};
        // This clock is not advanced, and neither is the one inside each Card. The recording stays
        // at its first sample and the error banner's 3 second delay cannot run out while it is
        // drawn.
        auto clock = std::make_shared<Platform::ManualClock>();
        const QList<Scene> scenes{
            {QStringLiteral("banner-info"),
             BannerStyle::info(plain("Battery State", ClosableStyle::button, {}, {},
                                     QStringLiteral("Your battery state is: conservative")))},
            {QStringLiteral("banner-info-link"),
             *Banners::outageBanner({API::ServerStatus::partialOutage,
                                     QStringLiteral("Some replies are slower than usual."),
                                     QUrl(QStringLiteral("https://status.vantrel.example")),
                                     {}})},
            {QStringLiteral("banner-error"),
             BannerStyle::error(plain("Converted text is empty.", ClosableStyle::tapBanner, {}, 3))},
            {QStringLiteral("banner-recording"),
             BannerStyle::waveform(Banners::recordingBanner(time.publisher(), level.publisher(), clock))},
        };
        // Empty when the variable is unset. The cards are then still built and checked, and only
        // the saving of pictures is skipped.
        const QString folder = qEnvironmentVariable("VANTREL_SCENE_DIR");
        for (const auto &scene : scenes) {
            for (const bool dark : {false, true}) {
                // The appearance is shared by the whole process, so it is set before the card's
                // item is created and put back to the system scheme after the loops.
                Styleguide::Appearance::shared()->setPreferredScheme(dark ? Styleguide::Appearance::Dark
                                                                          : Styleguide::Appearance::Light);
                // Declared before the engine, window and row so that it is destroyed after them:
                // the QML item holds a pointer to c.card.
                Card c;
                c.show(scene.style);
                QQmlEngine engine;
                QQuickWindow window;
                window.resize(390, 120);
                window.setColor(dark ? QColor(0x1c, 0x1c, 0x1e) : QColor(0xf2, 0xf2, 0xf7));
                QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Vantrel/BannerCard.qml")));
                QVERIFY2(component.isReady(), qPrintable(component.errorString()));
                // The card is passed as an initial property so that the item's bindings have it
                // from the start. The unique_ptr owns the item, because setParentItem below sets
                // only the visual parent.
                std::unique_ptr<QQuickItem> row(
                    qobject_cast<QQuickItem *>(component.createWithInitialProperties(
                        {{QStringLiteral("card"), QVariant::fromValue(&c.card)}})));
                QVERIFY2(row, qPrintable(component.errorString()));
                row->setParentItem(window.contentItem());
                row->setPosition({16, 40});
                // 358 leaves a margin of 16 on both sides of the 390 wide window.
                row->setWidth(358);
                window.show();
                QVERIFY(QTest::qWaitForWindowExposed(&window));
                // The height follows from the content once it is laid out, so it is awaited
                // instead of read at once.
                QTRY_VERIFY_WITH_TIMEOUT(row->height() > 30, TestSupport::eventWaitMs);
                auto *card = row->findChild<QQuickItem *>(QStringLiteral("card"));
                QVERIFY(card->isVisible());
                // isVisible() also takes hidden parents into account, so these checks come after
                // the row has been placed in the shown window.
                QCOMPARE(row->findChild<QQuickItem *>(QStringLiteral("chevron"))->isVisible(),
                         c.card.hasLink());
                QCOMPARE(row->findChild<QQuickItem *>(QStringLiteral("closeButton"))->isVisible(),
                         c.card.hasCloseButton());
                if (!folder.isEmpty()) {
                    QDir().mkpath(folder);
                    // The scheme is part of the file name, so the four scenes give eight pictures,
                    // such as banner-info-dark.png. save() returns false when it cannot write,
                    // which fails the test.
                    QVERIFY(window.grabWindow().save(
                        QDir(folder).filePath(scene.name + (dark ? "-dark.png" : "-light.png"))));
                }
            }
        }
        Styleguide::Appearance::shared()->setPreferredScheme(Styleguide::Appearance::System);
    }
};

VANTREL_GUI_TEST_CLASS(BannerCardTest)
#include "BannerCardTest.moc"
