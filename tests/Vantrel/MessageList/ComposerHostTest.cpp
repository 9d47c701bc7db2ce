// The composer's host with a fake voice panel: sending through the gate empties the composer; the
// panel's three places and its states on the composer; closing it; the suggestions strip, its
// fade and its close; the keyboard's overlap, the panel's remembered height and the end pinned;
// the bottom inset; a drag into a tall composer.
#include "Vantrel/UI/MessageList/ComposerHost.h"
#include "Platform/Reactive/EventStream.h"
#include "Support/TestMain.h"

#include <QSignalSpy>

using namespace Vantrel;
using Styleguide::KeyboardEvent;
using PanelState = VoiceButton::PanelState;

namespace {

// Counts the calls it gets and never changes state by itself. A test plays the panel's side by
// emitting stateChanged or closed on it.
class FakePanel final : public VoicePanel {
public:
    int finishes = 0;
    int dismissals = 0;
    void finishListening() override { ++finishes; }
    void dismiss() override { ++dismissals; }
};

void ignore(const Analytics::AnalyticsEvent &, const std::optional<Analytics::AnalyticsProperties> &) {}

// A host wired to a real composer and strip, with lambdas over plain fields in place of the rest.
// The lambdas capture the fixture's address, so it must not be copied or moved. The haptics come
// first because the composer's and strip's initializers use them.
struct ComposerHostFixture {
    std::shared_ptr<Platform::Haptics::SilentHapticEngine> haptics =
        std::make_shared<Platform::Haptics::SilentHapticEngine>();
    ComposerLogic composer{{haptics, ignore, std::nullopt, nullptr}};
    SuggestionStripModel strip{{haptics, ignore}};
    Platform::EventStream<KeyboardEvent> keyboard;
    QStringList submitted;
    bool banner = false;
    bool killswitch = false;
    int pins = 0;
    // Turns null when the panel is deleted, which lets a test tell a panel that was let go from
    // one already destroyed.
    QPointer<FakePanel> panel;
    QList<std::pair<bool, double>> panelsMade;
    // Declared last so that it is destroyed first, while the composer, strip and keyboard stream
    // it was given still exist.
    std::unique_ptr<ComposerHost> host;

    ComposerHostFixture() {
        ComposerHost::Dependencies deps;
        deps.submit = [this](const QString &text) { submitted << text; };
        deps.bannerVoiceUI = [this] { return banner; };
        deps.voiceKillswitch = [this] { return killswitch; };
        // Records the arguments of each call, so the list's size is also the number of panels
        // made. The raw pointer is taken before the unique_ptr moves to the caller, who owns the
        // panel from then on.
        deps.makePanel = [this](bool errorOnly, double height) {
            panelsMade.push_back({errorOnly, height});
            auto made = std::make_unique<FakePanel>();
            panel = made.get();
            return std::unique_ptr<VoicePanel>(std::move(made));
        };
        deps.keyboard = keyboard.publisher();
        deps.pinListToEnd = [this] { ++pins; };
        host = std::make_unique<ComposerHost>(&composer, &strip, std::move(deps));
        // These sizes are the base of the expected numbers below: the view's bottom edge is at
        // 844, the composer adds 50 to the bottom inset, and a shown strip adds 40.
        host->setViewRect(QRectF(0, 0, 390, 844));
        host->setComposerHeight(50);
        host->setStripHeight(40);
    }
    void sendKeyboard(bool showing, QRectF frame, double duration = 0.25) {
        keyboard.send({showing, {{"frameEnd", frame}, {"animationDuration", duration}, {"isLocal", 1}}});
        // Lets anything queued by the event run before the caller's checks.
        QCoreApplication::processEvents();
    }
};

} // namespace

class ComposerHostTest : public QObject {
    Q_OBJECT

private slots:
    void sendingGoesThroughTheGateAndEmptiesTheComposer() {
        ComposerHostFixture f;
        f.composer.setText("What is the capital of France?");
        // Nothing in the test connects send() to the submit function; the host did that when it
        // was constructed.
        f.composer.send();
        QCOMPARE(f.submitted, QStringList{"What is the capital of France?"});
        QCOMPARE(f.composer.text(), QString());
    }

    void streamingShowsOnTheComposer() {
        ComposerHostFixture f;
        f.host->setStreaming(true);
        QVERIFY(f.composer.loading());
        f.host->setHasTrailingItem(true);
        QVERIFY(f.composer.hasTrailingItem());
    }

    void panelPlaces_data() {
        QTest::addColumn<bool>("banner");
        QTest::addColumn<bool>("wide");
        QTest::addColumn<ComposerHost::PanelMode>("mode");
        QTest::addColumn<double>("height");
        // 240 is the height while no keyboard has been seen, and a popup has 300. The last row
        // settles precedence: with both flags on, the banner wins over the wide window.
        QTest::newRow("phone: in the keyboard's place")
            << false << false << ComposerHost::PanelMode::Docked << 240.0;
        QTest::newRow("wide: a popup") << false << true << ComposerHost::PanelMode::Popup << 300.0;
        QTest::newRow("banner: alerts only") << true << false << ComposerHost::PanelMode::ErrorOnly << 240.0;
        QTest::newRow("banner, wide: alerts only")
            << true << true << ComposerHost::PanelMode::ErrorOnly << 240.0;
    }
    void panelPlaces() {
        QFETCH(bool, banner);
        QFETCH(bool, wide);
        QFETCH(ComposerHost::PanelMode, mode);
        QFETCH(double, height);
        ComposerHostFixture f;
        f.banner = banner;
        f.host->setWideWindow(wide);
        // Starts from the composer's button rather than the host, so the path from the tap to the
        // host is covered too.
        f.composer.tapVoiceButton();
        QCOMPARE(f.host->panelMode(), mode);
        QCOMPARE(f.host->panelHeight(), height);
        QCOMPARE(f.panelsMade.size(), 1);
        QCOMPARE(f.panelsMade.front().first, banner);
        // A second start while a panel is up does nothing.
        f.host->beginVoiceInput();
        QCOMPARE(f.panelsMade.size(), 1);
    }

    void thePanelTakesTheLastKeyboardsHeight() {
        ComposerHostFixture f;
        // Focus comes first because a keyboard that shows while the composer is unfocused is not
        // counted.
        f.composer.setFocused(true);
        f.sendKeyboard(true, QRectF(0, 844 - 310, 390, 310));
        // The keyboard is gone before the panel opens, so the 310 must come from memory: the frame
        // ran from 534 to 844. The same height is passed to the factory and reported by the host.
        f.sendKeyboard(false, QRectF(0, 844, 390, 310));
        f.host->beginVoiceInput();
        QCOMPARE(f.panelsMade.front().second, 310.0);
        QCOMPARE(f.host->panelHeight(), 310.0);
    }

    void panelStatesReachTheComposer_data() {
        QTest::addColumn<PanelState>("state");
        QTest::addColumn<bool>("border");
        QTest::addColumn<VoiceButton::State>("button");
        QTest::newRow("listening") << PanelState::listening << true << VoiceButton::State::recording;
        QTest::newRow("transcribing") << PanelState::transcribing << true << VoiceButton::State::processing;
        QTest::newRow("error") << PanelState::error << false << VoiceButton::State::normal;
        QTest::newRow("idle") << PanelState::idle << false << VoiceButton::State::normal;
        QTest::newRow("no internet") << PanelState::noInternet << false << VoiceButton::State::normal;
    }
    void panelStatesReachTheComposer() {
        QFETCH(PanelState, state);
        QFETCH(bool, border);
        QFETCH(VoiceButton::State, button);
        ComposerHostFixture f;
        f.host->beginVoiceInput();
        // Every row starts from listening, so the error, idle and no internet rows prove that the
        // border and the recording button are taken back, not merely that they were never set.
        emit f.panel->stateChanged(PanelState::listening, {});
        emit f.panel->stateChanged(state, {});
        QCOMPARE(f.composer.receivingExternalInput(), border);
        QCOMPARE(f.composer.voiceButtonState(), button);
    }

    void aTranscriptReplacesTheTextSelected_data() {
        QTest::addColumn<bool>("banner");
        QTest::addColumn<bool>("focused");
        QTest::addColumn<QString>("transcript");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("selected");
        QTest::newRow("panel") << false << false << "Book a table"
                               << "Book a table" << true;
        // An empty transcript leaves the draft in place and asks for no selection.
        QTest::newRow("empty transcript") << false << false << ""
                                          << "draft" << false;
        // With the banner, the text is replaced either way, but the selection is requested only if
        // the composer has focus. The panel row selects without focus.
        QTest::newRow("banner, no focus") << true << false << "Book a table"
                                          << "Book a table" << false;
        QTest::newRow("banner, focus") << true << true << "Book a table"
                                       << "Book a table" << true;
    }
    void aTranscriptReplacesTheTextSelected() {
        QFETCH(bool, banner);
        QFETCH(bool, focused);
        QFETCH(QString, transcript);
        QFETCH(QString, text);
        QFETCH(bool, selected);
        ComposerHostFixture f;
        f.banner = banner;
        f.composer.setText("draft");
        f.composer.setFocused(focused);
        f.host->beginVoiceInput();
        // Created after the panel opens, so it counts only the requests that follow the
        // transcript.
        QSignalSpy selections(f.host.get(), &ComposerHost::selectAllRequested);
        emit f.panel->stateChanged(PanelState::done, transcript);
        QCOMPARE(f.composer.text(), text);
        QCOMPARE(selections.count(), selected ? 1 : 0);
    }

    void closingThePanelResetsTheComposer() {
        ComposerHostFixture f;
        f.composer.tapVoiceButton();
        emit f.panel->stateChanged(PanelState::listening, {});
        // The same button has two meanings: the first tap opened the panel, and this one, after
        // listening was reported, calls finishListening on it.
        f.composer.tapVoiceButton(); // a tap while recording finishes
        QCOMPARE(f.panel->finishes, 1);
        // A copy of the pointer that keeps following this panel after the host has let go of it.
        const QPointer<FakePanel> closing = f.panel;
        // The panel itself is the sender here, so deleting it inside the handler would destroy an
        // object that is still emitting. No event loop runs before the checks, so a deferred
        // deletion leaves it alive for them.
        emit f.panel->closed();
        QCOMPARE(f.host->panelMode(), ComposerHost::PanelMode::None);
        QVERIFY(!f.host->panel());
        // Told before its deferred deletion, so that it stops its dictation while it is the current one.
        QVERIFY(closing);
        QCOMPARE(closing->dismissals, 1);
        QVERIFY(!f.composer.receivingExternalInput());
        QCOMPARE(f.composer.voiceButtonState(), VoiceButton::State::normal);
    }

    void voiceInputNeedsAnInstalledPanelAndNoKillswitch() {
        ComposerHostFixture f;
        QVERIFY(f.composer.voiceInputEnabled());
        // Flipping the flag notifies nobody. The host asks again when voice input begins, then
        // disables it on the composer and makes no panel.
        f.killswitch = true;
        f.host->beginVoiceInput();
        QVERIFY(!f.composer.voiceInputEnabled());
        QVERIFY(f.panelsMade.isEmpty());
        // Without a voice input installed.
        ComposerHostFixture none;
        // Removes the fixture's own host first, so that only the bare one, built with empty
        // dependencies, acts on this composer.
        none.host.reset();
        ComposerHost bare(&none.composer, &none.strip, {});
        QVERIFY(!none.composer.voiceInputEnabled());
    }

    void theStripFadesWithTextAndClosesOnlyItsCopy() {
        ComposerHostFixture f;
        QCOMPARE(f.host->bottomInset(), 50.0);
        f.host->setSuggestions({"Tell me more", "Give an example"});
        QCOMPARE(f.strip.texts(), (QStringList{"Tell me more", "Give an example"}));
        // The composer's 50 plus the strip's 40. Closing the strip below brings it back to 50.
        QCOMPARE(f.host->bottomInset(), 90.0);
        f.composer.setText("x");
        QVERIFY(f.host->suggestionsFaded());
        f.composer.setText("");
        QVERIFY(!f.host->suggestionsFaded());
        // The index counts from zero, so 1 is the second suggestion, and its text goes out through
        // the same submit function as typed text.
        f.strip.tap(1);
        QCOMPARE(f.submitted, QStringList{"Give an example"});
        f.strip.close();
        // The strip closes in two steps, and the host's state is checked only after the second.
        f.strip.closeFinished();
        QVERIFY(!f.host->suggestionsShown());
        QCOMPARE(f.host->bottomInset(), 50.0);
    }

    void aPreviewShowsNoStripAndNoComposerHeight() {
        ComposerHostFixture f;
        // Set before the suggestions arrive, so they never reach the strip's model. The composer's
        // 50 drops out of the inset, while the strip's 40 still counts.
        f.host->setInteractive(false);
        f.host->setSuggestions({"Tell me more"});
        QVERIFY(f.strip.texts().isEmpty());
        QCOMPARE(f.host->bottomInset(), 40.0);
    }

    void theKeyboardRaisesTheInsetAndPinsTheEnd_data() {
        QTest::addColumn<bool>("focused");
        QTest::addColumn<QVariant>("isLocal");
        QTest::addColumn<double>("inset");
        QTest::addColumn<int>("pins");
        // The frame starts at 544 and is 400 high, so it runs past the view's bottom at 844. Only
        // the overlap counts: 844 - 544 = 300, and with the composer's 50 the inset is 350.
        QTest::newRow("focused") << true << QVariant(1) << 350.0 << 1;
        QTest::newRow("not focused") << false << QVariant(1) << 50.0 << 0;
        QTest::newRow("another app's keyboard") << true << QVariant(0) << 50.0 << 0;
        // A missing flag is treated as a local keyboard; only an explicit 0 makes the host ignore
        // it.
        QTest::newRow("no local flag") << true << QVariant() << 350.0 << 1;
    }
    void theKeyboardRaisesTheInsetAndPinsTheEnd() {
        QFETCH(bool, focused);
        QFETCH(QVariant, isLocal);
        QFETCH(double, inset);
        QFETCH(int, pins);
        ComposerHostFixture f;
        f.composer.setFocused(focused);
        QVariantMap info{{"frameEnd", QRectF(0, 544, 390, 400)}, {"animationDuration", 0.4}};
        // The invalid QVariant stands for no key at all, so it must not be inserted, or the row
        // would test a present but empty value.
        if (isLocal.isValid())
            info.insert("isLocal", isLocal);
        f.keyboard.send({true, info});
        QCoreApplication::processEvents();
        QCOMPARE(f.host->bottomInset(), inset);
        QCOMPARE(f.pins, pins);
        // The event gives seconds and the host reports milliseconds, so 0.4 becomes 400. Rows
        // whose keyboard is ignored say nothing about the duration.
        if (pins)
            QCOMPARE(f.host->keyboardAnimationMs(), 400);
        // Hiding must end at the composer's 50 in every row, including those where the keyboard
        // never raised the inset.
        f.sendKeyboard(false, QRectF(0, 844, 390, 300));
        QCOMPARE(f.host->bottomInset(), 50.0);
    }

    void aDragIntoATallComposerPutsTheKeyboardAway_data() {
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("y");
        QTest::addColumn<bool>("dismissed");
        // The y is measured from the composer's top edge, so 10 is inside and -5 above. Both
        // conditions are needed: the composer must be tall, and the drag must have entered it. The
        // limit lies somewhere between 80 and 120; these rows don't fix it.
        QTest::newRow("tall, inside") << 120.0 << 10.0 << true;
        QTest::newRow("tall, above") << 120.0 << -5.0 << false;
        QTest::newRow("short, inside") << 80.0 << 10.0 << false;
    }
    void aDragIntoATallComposerPutsTheKeyboardAway() {
        QFETCH(double, height);
        QFETCH(double, y);
        QFETCH(bool, dismissed);
        ComposerHostFixture f;
        f.host->setComposerHeight(height);
        // Putting the keyboard away is only requested through a signal, so the test counts
        // requests instead of looking at a keyboard.
        QSignalSpy dismissals(f.host.get(), &ComposerHost::keyboardDismissRequested);
        f.host->listDraggedTo(QPointF(100, y));
        QCOMPARE(dismissals.count(), dismissed ? 1 : 0);
    }
};

VANTREL_GUI_TEST_CLASS(ComposerHostTest)
#include "ComposerHostTest.moc"
