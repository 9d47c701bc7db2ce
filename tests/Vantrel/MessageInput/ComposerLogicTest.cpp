// The composer's decisions: the button rules, looks and line count, Return, the voice button's
// states and taps, the keyboard's direction, the new-chat slide's machine and the suggestions'
// widths, entrance schedule and taps.
#include "Vantrel/UI/MessageInput/ComposerLogic.h"
#include "Platform/Device/FakeDevice.h"
#include "Platform/Haptics/RecordingHapticsBackend.h"
#include "Platform/Reactive/Published.h"
#include "Settings/UserDefaultsSettings.h"
#include "Support/Await.h"
#include "Support/RecordingHapticEngine.h"
#include "Support/TestMain.h"
#include "Vantrel/Haptics/HapticEngine.h"
#include "Vantrel/UI/MessageInput/SuggestionStrip.h"
#include "Vantrel/UI/MessageInput/SuggestionStripModel.h"

#include <QSignalSpy>
#include <QTemporaryDir>

using namespace Vantrel;
using std::chrono::milliseconds;

namespace {

// Records what a component reports. Entry i of names and entry i of properties belong to the same
// event.
struct Tracked {
    QStringList names;
    QList<Analytics::AnalyticsProperties> properties;
    // The returned function points back at this object, so the object must stay in place and
    // outlive whatever holds the function.
    NewChatSlide::Tracker tracker() {
        return [this](const Analytics::AnalyticsEvent &event,
                      const std::optional<Analytics::AnalyticsProperties> &props) {
            names << event.name();
            // An event without properties adds an empty set, which keeps the two lists in step.
            properties << props.value_or(Analytics::AnalyticsProperties{});
        };
    }
};

// The logic comes last because its initializer uses the members above it; it is also destroyed
// first, while they still exist. No screen reader is attached, so tests on this fixture set that
// state by hand.
struct ComposerFixture {
    std::shared_ptr<TestSupport::RecordingHapticEngine> haptics =
        std::make_shared<TestSupport::RecordingHapticEngine>();
    Tracked tracked;
    Platform::Published<KeyboardState> keyboard;
    std::unique_ptr<ComposerLogic> logic =
        std::make_unique<ComposerLogic>(ComposerLogic::Dependencies{.haptics = haptics,
                                                                    .track = tracked.tracker(),
                                                                    .keyboard = keyboard.publisher(),
                                                                    .screenReader = nullptr});
};

// Counts the slide's two callbacks. They capture this fixture, so it must not be copied or moved
// while the slide is in use.
struct SlideFixture {
    std::shared_ptr<TestSupport::RecordingHapticEngine> haptics =
        std::make_shared<TestSupport::RecordingHapticEngine>();
    Tracked tracked;
    int newChats = 0;
    int marked = 0;
    NewChatSlide slide{{haptics, tracked.tracker(), [this] { ++newChats; }, [this] { ++marked; }}};
};

// The app's haptic engine over the recording backend, its gate open while the app is active.
struct EngineFixture {
    // The settings are stored in a folder of this fixture's own, so no test sees another's values.
    QTemporaryDir folder;
    std::shared_ptr<Platform::ManualClock> clock = std::make_shared<Platform::ManualClock>();
    std::shared_ptr<Platform::Haptics::RecordingHapticsBackend> backend =
        std::make_shared<Platform::Haptics::RecordingHapticsBackend>();
    // The engine asks for this through a callback, so a test can change it after the engine is
    // made.
    bool active = true;
    std::shared_ptr<HapticEngine> engine = std::make_shared<HapticEngine>(HapticEngine::Dependencies{
        backend,
        std::make_shared<PowerStateObserver>(std::make_shared<Platform::Device::FakePowerSource>(), clock),
        std::make_shared<Settings::UserDefaultsSettings>(
            std::make_shared<Platform::KeyValueStore>(QStringLiteral("standard"), folder.path()), *clock),
        [] { return true; },
        [this] { return active; },
        {}});

    // Counts one exact entry of the backend's log, so preparations and impacts of another kind are
    // left out.
    int softImpacts() const { return int(backend->calls().count(QStringLiteral("impact soft 1"))); }
};

constexpr double labelWidth = 60; // threshold 70
constexpr double width = 390;

} // namespace

// Most rules are checked twice: directly on the static functions, then through an object that
// applies them. A slot ending in _data supplies the rows for the slot of the same name, and each
// row builds its fixtures anew, so no state passes from row to row.
class ComposerLogicTest : public QObject {
    Q_OBJECT

private slots:
    // The first four columns are set on the logic, the last four are expected of it. Sending needs
    // text that is not blank and no reply loading. The voice button needs voice input on, nothing
    // loading and no text to send. The full-screen button needs three lines and text that can be
    // sent, while the placeholder depends on the text being empty and on nothing else.
    void buttonRules_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("loading");
        QTest::addColumn<bool>("voiceInput");
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("send");
        QTest::addColumn<bool>("voice");
        QTest::addColumn<bool>("fullScreen");
        QTest::addColumn<bool>("placeholder");
        QTest::newRow("empty") << "" << false << true << 1 << false << true << false << true;
        QTest::newRow("text") << "Hi" << false << true << 1 << true << false << false << false;
        // Blank text sends nothing and keeps the voice button, though the field holds characters.
        QTest::newRow("only spaces") << "   " << false << true << 1 << false << true << false << false;
        // Four lines are enough for the full-screen button, but blank text withholds it.
        QTest::newRow("only line breaks")
            << "\n\n\n\t" << false << true << 4 << false << true << false << false;
        // Three lines of real text, yet loading takes away all the buttons, full screen included.
        QTest::newRow("text while loading") << "Hi" << true << true << 3 << false << false << false << false;
        QTest::newRow("empty while loading") << "" << true << true << 1 << false << false << false << true;
        QTest::newRow("voice input off") << "" << false << false << 1 << false << false << false << true;
        QTest::newRow("two lines") << "a\nb" << false << true << 2 << true << false << false << false;
        QTest::newRow("three lines") << "a\nb\nc" << false << true << 3 << true << false << true << false;
        // The text has five lines and the field shows seven: the count is handed to the logic
        // separately and is not derived from the line breaks, as long lines wrap.
        QTest::newRow("many lines") << "a\nb\nc\nd\ne" << false << true << 7 << true << false << true
                                    << false;
    }
    void buttonRules() {
        QFETCH(QString, text);
        QFETCH(bool, loading);
        QFETCH(bool, voiceInput);
        QFETCH(int, lines);
        ComposerFixture f;
        f.logic->setText(text);
        f.logic->setLoading(loading);
        f.logic->setVoiceInputEnabled(voiceInput);
        // Must be set by hand, since there is no field here to measure.
        f.logic->setVisibleLines(lines);
        QTEST(f.logic->sendEnabled(), "send");
        QTEST(f.logic->voiceButtonShown(), "voice");
        QTEST(f.logic->fullScreenButtonShown(), "fullScreen");
        QTEST(f.logic->placeholderShown(), "placeholder");
    }

    void progressHidesFromTheScreenReader_data() {
        QTest::addColumn<bool>("loading");
        QTest::addColumn<bool>("screenReader");
        QTest::addColumn<bool>("shown");
        QTest::newRow("loading") << true << false << true;
        QTest::newRow("loading, screen reader") << true << true << false;
        QTest::newRow("idle") << false << false << false;
    }
    // Sets the screen reader's state directly; the next test has a reader object report it
    // instead.
    void progressHidesFromTheScreenReader() {
        QFETCH(bool, loading);
        QFETCH(bool, screenReader);
        ComposerFixture f;
        f.logic->setLoading(loading);
        f.logic->setScreenReaderRunning(screenReader);
        QTEST(f.logic->progressShown(), "shown");
    }

    // The progress dots hide while a screen reader runs, also one started or stopped after the
    // composer was made.
    void theProgressFollowsTheScreenReader() {
        auto reader = std::make_shared<Platform::Session::FakeScreenReader>();
        reader->setRunning(true);
        Tracked tracked;
        // The reader is already running when the logic is made, so the first check below shows
        // that the state is read at the start and not just taken from later changes. The keyboard
        // publisher is left empty.
        ComposerLogic logic(
            {std::make_shared<TestSupport::RecordingHapticEngine>(), tracked.tracker(), {}, reader});
        logic.setLoading(true);
        QVERIFY(!logic.progressShown());
        reader->setRunning(false);
        QVERIFY(logic.progressShown());
        reader->setRunning(true);
        QVERIFY(!logic.progressShown());
    }

    // The safe area and the insets come off the height, and the rest is divided by the line height
    // and rounded down. So 73 - 13 = 60 holds three lines of 20, 72.9 leaves 59.9 and holds two,
    // and 107 - 34 - 13 = 60 is three again.
    void lineCount_data() {
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("safeArea");
        QTest::addColumn<double>("insets");
        QTest::addColumn<double>("lineHeight");
        QTest::addColumn<int>("lines");
        QTest::newRow("one line") << 36.0 << 0.0 << 13.0 << 20.0 << 1;
        QTest::newRow("just three") << 73.0 << 0.0 << 13.0 << 20.0 << 3;
        QTest::newRow("short of three") << 72.9 << 0.0 << 13.0 << 20.0 << 2;
        QTest::newRow("safe area taken off") << 107.0 << 34.0 << 13.0 << 20.0 << 3;
        // 10 - 13 is negative, and the count must still come out as 0 and not below.
        QTest::newRow("smaller than the insets") << 10.0 << 0.0 << 13.0 << 20.0 << 0;
        // A line height of zero must give 0 lines and not a division by zero.
        QTest::newRow("font without height") << 100.0 << 0.0 << 13.0 << 0.0 << 0;
    }
    void lineCount() {
        QFETCH(double, height);
        QFETCH(double, safeArea);
        QFETCH(double, insets);
        QFETCH(double, lineHeight);
        QTEST(ComposerLogic::lineCount(height, safeArea, insets, lineHeight), "lines");
    }

    // A look lists the border's colour and width, the background, the placeholder's opacity and a
    // flag that is true just in the rows without focus and text. Focus or text alone is enough for
    // the selected look.
    void looks_data() {
        QTest::addColumn<bool>("focused");
        QTest::addColumn<bool>("external");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("history");
        QTest::addColumn<ComposerRules::Look>("look");
        using L = ComposerRules::Look;
        const QString clear = "transparent", black = "black";
        QTest::newRow("unfocused, empty")
            << false << false << "" << true << L{clear, 1, "BackgroundInputDeselected", 0.8, true};
        QTest::newRow("focused, empty")
            << true << false << "" << true << L{"InputMessageBorder", 1, clear, 0.3, false};
        QTest::newRow("unfocused with text")
            << false << false << "Hi" << true << L{"InputMessageBorder", 1, clear, 0.3, false};
        // The opacity is left open here, which means that the placeholder keeps the one it had.
        QTest::newRow("focused, voice panel")
            << true << true << "" << true << L{"AccentColor", 2, clear, std::nullopt, false};
        // The voice panel without focus is no source of text for this field.
        QTest::newRow("unfocused, voice panel")
            << false << true << "" << true << L{clear, 1, "BackgroundInputDeselected", 0.8, true};
        // From here on the history is off. Compared with the rows above, the background turns
        // black while border, width and opacity stay as they were.
        QTest::newRow("history off, unfocused, empty")
            << false << false << "" << false << L{clear, 1, black, 0.8, true};
        QTest::newRow("history off, focused")
            << true << false << "Hi" << false << L{"InputMessageBorder", 1, black, 0.3, false};
        QTest::newRow("history off, voice panel")
            << true << true << "" << false << L{"AccentColor", 2, black, std::nullopt, false};
    }
    void looks() {
        QFETCH(bool, focused);
        QFETCH(bool, external);
        QFETCH(QString, text);
        QFETCH(bool, history);
        QFETCH(ComposerRules::Look, look);
        // Checks the rule itself first; the same inputs then go through the logic's setters, which
        // shows that the logic passes them on in the right roles.
        QCOMPARE(ComposerRules::look(focused, external, text, history), look);
        ComposerFixture f;
        f.logic->setText(text);
        f.logic->setFocused(focused);
        f.logic->setReceivingExternalInput(external);
        f.logic->setHistoryEnabled(history);
        QCOMPARE(f.logic->borderColor(), look.border);
        QCOMPARE(f.logic->borderWidth(), look.borderWidth);
        QCOMPARE(f.logic->backgroundColor(), look.background);
    }

    void thePlaceholderKeepsItsOpacityWhileTheVoicePanelWrites() {
        ComposerFixture f;
        QCOMPARE(f.logic->placeholderOpacity(), 0.8);
        f.logic->setFocused(true);
        QCOMPARE(f.logic->placeholderOpacity(), 0.3);
        // The look for the voice panel names no opacity, so the 0.3 from the focused look stays
        // although the border changes.
        f.logic->setReceivingExternalInput(true);
        QCOMPARE(f.logic->borderColor(), QStringLiteral("AccentColor"));
        QCOMPARE(f.logic->placeholderOpacity(), 0.3);
    }

    // The field fades into its deselected look when editing ends; every other change of look,
    // chat history switched off among them, shows at once.
    void onlyTheEndOfEditingAnimatesTheLook() {
        ComposerFixture f;
        QSignalSpy switched(f.logic.get(), &ComposerLogic::lookAnimatesChanged);
        QVERIFY(!f.logic->lookAnimates());
        // Gaining focus changes the look as well, but without animation, so the flag stays off and
        // no signal is sent.
        f.logic->setFocused(true);
        QVERIFY(!f.logic->lookAnimates());
        f.logic->setFocused(false);
        QVERIFY(f.logic->lookAnimates());
        f.logic->setLoading(true); // no change of look
        QVERIFY(f.logic->lookAnimates());
        f.logic->setHistoryEnabled(false);
        QVERIFY(!f.logic->lookAnimates());
        // Focus is gained and lost again to bring the flag back on, so that the change of text
        // below has something to switch off.
        f.logic->setFocused(true);
        f.logic->setFocused(false);
        QVERIFY(f.logic->lookAnimates());
        f.logic->setText(QStringLiteral("Hi"));
        QVERIFY(!f.logic->lookAnimates());
        // One signal per flip: on at the first loss of focus, off with the history, on at the
        // second loss, off with the text. The calls that leave the flag as it was add none.
        QCOMPARE(switched.count(), 4);
    }

    void historyOffTurnsTheColoursWhite() {
        // With the history on, one of the four colours is gray and the others are the foreground
        // colour. With it off all four are white, to go with the black background the looks have
        // then.
        QCOMPARE(ComposerRules::palette(true),
                 (ComposerRules::Palette{"AppForeground", "AppForeground", "SystemGray", "AppForeground"}));
        QCOMPARE(ComposerRules::palette(false), (ComposerRules::Palette{"white", "white", "white", "white"}));
        ComposerFixture f;
        f.logic->setHistoryEnabled(false);
        QCOMPARE(f.logic->textColor(), QStringLiteral("white"));
        QCOMPARE(f.logic->voiceTint(), QStringLiteral("white"));
    }

    void theTrailingItemGivesWayWhenSendingIsPossible() {
        ComposerFixture f;
        f.logic->setLoading(true);
        f.logic->setHasTrailingItem(true);
        // Text alone does not remove the item: while a reply is loading nothing can be sent.
        f.logic->setText(QStringLiteral("Next question"));
        QVERIFY(f.logic->hasTrailingItem());
        // The end of loading makes the waiting text sendable, and that is what drops the item,
        // without a call that names it.
        f.logic->setLoading(false);
        QVERIFY(!f.logic->hasTrailingItem());
        // With the field empty again nothing can be sent, so the item is accepted once more.
        f.logic->setText({});
        f.logic->setHasTrailingItem(true);
        QVERIFY(f.logic->hasTrailingItem());
    }

    // The checks have an order. Composing comes first, since Return then belongs to the input
    // method, even with a modifier held. A modifier makes a line break, and a plain Return sends
    // if sending is possible.
    void returnKey_data() {
        QTest::addColumn<bool>("composing");
        QTest::addColumn<bool>("modified");
        QTest::addColumn<bool>("loading");
        QTest::addColumn<ComposerRules::ReturnAction>("action");
        QTest::addColumn<ComposerLogic::ReturnResult>("result");
        using A = ComposerRules::ReturnAction;
        using R = ComposerLogic::ReturnResult;
        QTest::newRow("plain") << false << false << false << A::send << R::ReturnTaken;
        QTest::newRow("shift or ctrl") << false << true << false << A::lineBreak << R::ReturnLineBreak;
        QTest::newRow("while composing") << true << false << false << A::passToEditor << R::ReturnToEditor;
        QTest::newRow("composing with shift")
            << true << true << false << A::passToEditor << R::ReturnToEditor;
        // The key counts as taken although nothing is sent, the same result as for a real send, so
        // the caller cannot tell the two apart by it.
        QTest::newRow("while loading") << false << false << true << A::swallow << R::ReturnTaken;
    }
    void returnKey() {
        QFETCH(bool, composing);
        QFETCH(bool, modified);
        QFETCH(bool, loading);
        QFETCH(ComposerRules::ReturnAction, action);
        QCOMPARE(ComposerRules::returnAction(composing, modified, !loading), action);
        ComposerFixture f;
        QSignalSpy sent(f.logic.get(), &ComposerLogic::sendRequested);
        const QString typed = QStringLiteral("  two words \n");
        f.logic->setText(typed);
        f.logic->setLoading(loading);
        // Setting the text may already have left calls in the log. Clearing it here leaves just
        // what the key press itself causes.
        f.haptics->calls.clear();
        QTEST(f.logic->returnPressed(composing, modified), "result");
        const bool sends = action == ComposerRules::ReturnAction::send;
        QCOMPARE(sent.size(), sends ? 1 : 0);
        if (sends)
            QCOMPARE(sent.at(0).at(0).toString(), typed); // as typed, not trimmed
        // The impact goes with a real send; a swallowed Return, a line break and a key left to the
        // editor are all silent.
        QCOMPARE(f.haptics->calls, sends ? QStringList{"soft"} : QStringList{});
    }

    void sendNeedsSomethingToSend() {
        ComposerFixture f;
        QSignalSpy sent(f.logic.get(), &ComposerLogic::sendRequested);
        f.logic->setText(QStringLiteral("   "));
        // send() checks the text itself and does not rely on a disabled button, so this call on
        // blank text emits nothing.
        f.logic->send();
        f.logic->setText(QStringLiteral("Hello"));
        f.logic->send();
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.at(0).at(0).toString(), QStringLiteral("Hello"));
        // Two preparations but one impact: the blank attempt played nothing.
        QCOMPARE(f.haptics->calls, (QStringList{"prepare soft", "prepare soft", "soft"}));
    }

    void voiceButtonStateFollowsThePanel_data() {
        QTest::addColumn<VoiceButton::PanelState>("panel");
        QTest::addColumn<VoiceButton::State>("state");
        using P = VoiceButton::PanelState;
        using S = VoiceButton::State;
        QTest::newRow("listening") << P::listening << S::recording;
        QTest::newRow("transcribing") << P::transcribing << S::processing;
        // Every remaining panel state, the errors included, shows the normal button. Spelling out
        // the first pair fixes the element type for the bare braces after it.
        for (const auto &[name, panel] : {std::pair{"idle", P::idle},
                                          {"done", P::done},
                                          {"retryableError", P::retryableError},
                                          {"error", P::error},
                                          {"settingsError", P::settingsError},
                                          {"noInternet", P::noInternet}})
            QTest::newRow(name) << panel << S::normal;
    }
    void voiceButtonStateFollowsThePanel() {
        QFETCH(VoiceButton::PanelState, panel);
        QTEST(VoiceButton::stateFor(panel), "state");
    }

    // The tap's meaning follows the state: it begins voice input, finishes it, or asks before
    // giving up a conversion. Beginning is the one tap that is tracked. The look lists the icon,
    // whether the base tint is used and whether the button is busy.
    void voiceButtonStates_data() {
        QTest::addColumn<VoiceButton::State>("state");
        QTest::addColumn<VoiceButton::Look>("look");
        QTest::addColumn<VoiceButton::TapAction>("tap");
        QTest::addColumn<QStringList>("signals");
        QTest::addColumn<QStringList>("tracked");
        using S = VoiceButton::State;
        using I = VoiceButton::Icon;
        using T = VoiceButton::TapAction;
        QTest::newRow("normal") << S::normal << VoiceButton::Look{I::waveform, true, false}
                                << T::beginVoiceInput << QStringList{"begin"}
                                << QStringList{"iOS: Velisk: Activate Velisk"};
        QTest::newRow("recording") << S::recording << VoiceButton::Look{I::stopCircle, false, false}
                                   << T::finishVoiceInput << QStringList{"finish"} << QStringList{};
        QTest::newRow("processing") << S::processing << VoiceButton::Look{I::pencil, true, true}
                                    << T::confirmCancel << QStringList{"confirm"} << QStringList{};
    }
    void voiceButtonStates() {
        QFETCH(VoiceButton::State, state);
        QFETCH(VoiceButton::Look, look);
        QCOMPARE(VoiceButton::lookFor(state), look);
        QTEST(VoiceButton::tapAction(state), "tap");
        ComposerFixture f;
        QStringList emitted;
        connect(f.logic.get(), &ComposerLogic::beginVoiceInputRequested, [&] { emitted << "begin"; });
        connect(f.logic.get(), &ComposerLogic::finishVoiceInputRequested, [&] { emitted << "finish"; });
        connect(f.logic.get(), &ComposerLogic::cancelConfirmationRequested, [&] { emitted << "confirm"; });
        // No row expects this signal. It is connected so that a tap which ended the input without
        // asking would show up in the list.
        connect(f.logic.get(), &ComposerLogic::endVoiceInputRequested, [&] { emitted << "end"; });
        f.logic->setVoiceButtonState(state);
        QCOMPARE(f.logic->voiceIcon(), look.icon);
        QCOMPARE(f.logic->voiceUsesBaseTint(), look.baseTint);
        QCOMPARE(f.logic->voiceBusy(), look.busy);
        f.logic->tapVoiceButton();
        QTEST(emitted, "signals");
        QTEST(f.tracked.names, "tracked");

        // The long press ignores the state and sends no event.
        emitted.clear();
        f.logic->longPressBegan();
        f.logic->longPressEnded();
        QCOMPARE(emitted, (QStringList{"begin", "finish"}));
        // The list still holds the names from the tap, so matching the same column again shows
        // that the long press added none.
        QTEST(f.tracked.names, "tracked");
    }

    void onlyYesGivesUpAConversion() {
        ComposerFixture f;
        QSignalSpy ended(f.logic.get(), &ComposerLogic::endVoiceInputRequested);
        f.logic->setVoiceButtonState(VoiceButton::State::processing);
        // The tap asks and changes nothing else; ending the input takes the separate call below.
        f.logic->tapVoiceButton(); // "No": the alert closes and nothing more happens
        QCOMPARE(ended.size(), 0);
        QCOMPARE(f.logic->voiceButtonState(), VoiceButton::State::processing);
        f.logic->confirmCancelConversion();
        QCOMPARE(ended.size(), 1);
    }

    void theKeyboardsDirectionArrivesWithoutRepeats() {
        ComposerFixture f;
        QSignalSpy changed(f.logic.get(), &ComposerLogic::changed);
        // The value reaches the logic through the publisher, so the test waits for it before it
        // takes the count to compare with.
        f.keyboard.set({LanguageDirection::rightToLeft});
        QTRY_VERIFY_WITH_TIMEOUT(f.logic->rightToLeftKeyboard(), TestSupport::eventWaitMs);
        const auto afterFirst = changed.size();
        f.keyboard.set({LanguageDirection::rightToLeft});
        f.keyboard.set({LanguageDirection::leftToRight});
        QTRY_VERIFY_WITH_TIMEOUT(!f.logic->rightToLeftKeyboard(), TestSupport::eventWaitMs);
        // After the first arrival the direction was set twice, but the repeated right-to-left
        // value changes nothing, so just the switch to left-to-right adds a signal.
        QCOMPARE(changed.size(), afterFirst + 1);
    }

    // Up to the threshold the view moves with the finger. Beyond it the extra way is damped and
    // adds at most 40: half a width more, 195, adds three quarters of that and gives 100, a whole
    // width adds all of it and gives 110, and going further adds nothing.
    void slideResistance_data() {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("moved");
        // Threshold 70 in a view 390 wide.
        QTest::newRow("at rest") << 0.0 << 0.0;
        QTest::newRow("follows the finger") << 35.0 << 35.0;
        QTest::newRow("at the threshold") << 70.0 << 70.0;
        QTest::newRow("a width past it") << 70.0 + 390 << 110.0;
        QTest::newRow("far past it") << 5000.0 << 110.0;
        QTest::newRow("half a width past it") << 70.0 + 195 << 70.0 + 40 * 0.75;
        // To the left the damping starts at once and the limit is 20, so half a width gives three
        // quarters of it, 15.
        QTest::newRow("half a width left") << -195.0 << -15.0;
        QTest::newRow("far left") << -5000.0 << -20.0;
    }
    void slideResistance() {
        QFETCH(double, x);
        QFETCH(double, moved);
        QCOMPARE(NewChatSlide::resisted(x, width, NewChatSlide::threshold(labelWidth)), moved);
        SlideFixture f;
        f.slide.begin(labelWidth, width);
        // The argument is the finger's whole way since begin(), not the step since the last move.
        QCOMPARE(f.slide.move(x).offset, moved);
    }

    void slideFramesAndImpacts() {
        SlideFixture f;
        using F = NewChatSlide::Frame;
        // A frame holds the offset, a value that is 0.3 below the threshold and 1 from it on, and
        // the label's scale, which grows from 1 to 1.1 at the same point.
        QCOMPARE(f.slide.begin(labelWidth, width), (F{0, 0.3, 1}));
        QCOMPARE(f.slide.move(69), (F{69, 0.3, 1}));
        QCOMPARE(f.slide.move(70), (F{70, 1, 1.1})); // exactly the threshold counts as past
        // Moving on while already past the threshold must not play a second impact.
        f.slide.move(90);
        QCOMPARE(f.slide.move(40), (F{40, 0.3, 1}));
        // Starting the drag prepares the generator. Crossing the threshold at 70 plays an impact
        // and prepares the next, and so does coming back below it at 40; the moves to 69 and 90
        // cross nothing.
        QCOMPARE(f.haptics->calls,
                 (QStringList{"prepare rigid", "rigid", "prepare rigid", "rigid", "prepare rigid"}));
        // The finger lifts at 40, below the threshold, so the view returns to rest and the end of
        // the spring-back starts no chat.
        QCOMPARE(f.slide.release(), F{});
        f.slide.springBackFinished();
        QCOMPARE(f.newChats, 0);
        QVERIFY(f.tracked.names.isEmpty());
    }

    void slideCommitsOnceAfterARelease_data() {
        QTest::addColumn<bool>("owner");
        QTest::newRow("with an owner") << true;
        QTest::newRow("without an owner") << false;
    }
    void slideCommitsOnceAfterARelease() {
        QFETCH(bool, owner);
        // Built by hand and not from SlideFixture, whose slide has an owner callback in all cases.
        auto haptics = std::make_shared<TestSupport::RecordingHapticEngine>();
        Tracked tracked;
        int newChats = 0, marked = 0;
        // Without an owner the slide receives an empty function, which it must not call; the event
        // and the mark are due all the same.
        NewChatSlide slide({haptics, tracked.tracker(), owner ? std::function([&] { ++newChats; }) : nullptr,
                            [&] { ++marked; }});
        slide.begin(labelWidth, width);
        slide.move(200);
        slide.release();
        QCOMPARE(newChats, 0); // not before the spring-back has run
        // Drops the calls of the drag, so the comparison below covers the commit alone.
        haptics->calls.clear();
        slide.springBackFinished();
        // The second call finds the commit already done and must not repeat it: one event, one
        // mark and at most one new chat.
        slide.springBackFinished();
        QCOMPARE(tracked.names, QStringList{"iOS: Thread: Swipe New Thread"});
        QCOMPARE(newChats, owner ? 1 : 0);
        QCOMPARE(marked, 1);
        QCOMPARE(haptics->calls, (QStringList{"rigid", "prepare rigid"}));
        QVERIFY(!slide.pastThreshold());
    }

    void aCancelledSlideStartsNothing() {
        SlideFixture f;
        f.slide.begin(labelWidth, width);
        f.slide.move(200);
        // Cancelling returns the rest frame as a release does, but leaves no commit behind for the
        // end of the spring-back, although the drag had passed the threshold at 70.
        QCOMPARE(f.slide.cancel(), NewChatSlide::Frame{});
        f.slide.springBackFinished();
        QCOMPARE(f.newChats, 0);
        QCOMPARE(f.marked, 0);
        QVERIFY(f.tracked.names.isEmpty());
        // The next drag starts below the threshold again.
        f.slide.begin(labelWidth, width);
        // A move to 200 after a fresh start is past the threshold again, and the release that
        // follows commits as usual, so the cancelled drag has left nothing behind.
        QCOMPARE(f.slide.move(200).labelScale, 1.1);
        f.slide.release();
        f.slide.springBackFinished();
        QCOMPARE(f.newChats, 1);
    }

    void theHintShowsTheLabelAndComesBack() {
        SlideFixture f;
        // The hint moves the view to 100, beyond the threshold of 70, yet the label keeps its
        // scale of 1. It is a show without a drag, and pastThreshold() stays false so that it
        // cannot start a chat.
        QCOMPARE(f.slide.hintPeak(labelWidth), (NewChatSlide::Frame{100, 1, 1}));
        QCOMPARE(f.slide.hintPeakReached(), NewChatSlide::Frame{});
        QCOMPARE(f.haptics->calls, (QStringList{"prepare rigid", "rigid"}));
        QVERIFY(!f.slide.pastThreshold());
        // Both counters only go up from zero, so a sum of 0 means that neither callback ran.
        QCOMPARE(f.newChats + f.marked, 0);
    }

    // A suggestion is offered two thirds of the strip but no more than 300: 390 gives 260, while
    // 900 would give 600 and is capped. The button keeps the width its text fitted into, but never
    // less than 80, so 31 becomes 80.
    void suggestionWidths_data() {
        QTest::addColumn<double>("strip");
        QTest::addColumn<double>("fitted");
        QTest::addColumn<double>("offered");
        QTest::addColumn<double>("kept");
        QTest::newRow("phone, short text") << 390.0 << 31.0 << 260.0 << 80.0;
        QTest::newRow("phone, long text") << 390.0 << 260.0 << 260.0 << 260.0;
        QTest::newRow("wide strip caps at 300") << 900.0 << 300.0 << 300.0 << 300.0;
        QTest::newRow("exactly 80") << 390.0 << 80.0 << 260.0 << 80.0;
    }
    void suggestionWidths() {
        QFETCH(double, strip);
        QFETCH(double, fitted);
        QTEST(SuggestionLayout::offeredWidth(strip), "offered");
        QTEST(SuggestionLayout::buttonWidth(fitted), "kept");
    }

    void suggestionEntrance() {
        using S = SuggestionLayout::EntranceStep;
        // One step for the close button and one per suggestion. The views start 100 ms apart and
        // their impacts 90 ms apart, so the third suggestion comes in at 300 ms with its impact at
        // 270.
        QCOMPARE(SuggestionLayout::entranceSchedule(3, true),
                 (QList<S>{{milliseconds(0), milliseconds(0)},
                           {milliseconds(100), milliseconds(90)},
                           {milliseconds(200), milliseconds(180)},
                           {milliseconds(300), milliseconds(270)}}));
        // The flag decides about the impacts alone: without them the views keep the same times.
        QCOMPARE(SuggestionLayout::entranceSchedule(2, false), (QList<S>{{milliseconds(0), std::nullopt},
                                                                         {milliseconds(100), std::nullopt},
                                                                         {milliseconds(200), std::nullopt}}));
        // The close button comes in alone.
        QCOMPARE(SuggestionLayout::entranceSchedule(0, true).size(), 1);
    }

    void suggestionsGetFreshIds() {
        // The same text twice, so that ids made from the text would collide within one list as
        // well as between the two calls.
        const QStringList texts{QStringLiteral("Tell me more"), QStringLiteral("Tell me more")};
        const auto first = suggestionsFrom(texts);
        const auto second = suggestionsFrom(texts);
        QCOMPARE(first.size(), 2);
        QCOMPARE(first.at(0).value, QStringLiteral("Tell me more"));
        const QSet<QString> ids{first.at(0).id, first.at(1).id, second.at(0).id, second.at(1).id};
        // A set drops duplicates, so a size of 4 means that all ids differ.
        QCOMPARE(ids.size(), 4);
    }

    void theStripActsOnItsFirstTapOnly() {
        Tracked tracked;
        SuggestionTaps taps(tracked.tracker());
        const auto suggestions =
            suggestionsFrom({QStringLiteral("Write a haiku"), QStringLiteral("Shorter")});
        // Two suggestions have the indexes 0 and 1, so 2 is out of range. It yields nothing and
        // does not use up the one tap.
        QCOMPARE(taps.tap(suggestions, 2), std::nullopt);
        QCOMPARE(taps.tap(suggestions, 1), suggestions.at(1));
        QCOMPARE(taps.tap(suggestions, 1), std::nullopt); // the second click of a double click
        // The strip as a whole is spent, not just the suggestion that was tapped.
        QCOMPARE(taps.tap(suggestions, 0), std::nullopt);
        // One event for four taps: neither the index out of range nor the taps after the accepted
        // one are tracked.
        QCOMPARE(tracked.names, QStringList{"iOS: Thread: Accept Suggestion"});
        QCOMPARE(tracked.properties.at(0).value(QStringLiteral("index")), QVariant(1));
        // Makes the strip accept a tap again, as a new list needs.
        taps.reset();
        QCOMPARE(taps.tap(suggestions, 0), suggestions.at(0));
        taps.closed();
        QCOMPARE(tracked.names.last(), QStringLiteral("iOS: Thread: Clear Suggestions"));
    }

    // One soft impact per view that comes in (the close button and three suggestions), each on a
    // timer of its own rather than all at once.
    void theStripsViewsComeInWithSoftImpacts() {
        EngineFixture haptics;
        Tracked tracked;
        SuggestionStripModel strip({haptics.engine, tracked.tracker()});
        strip.setSuggestions(
            {QStringLiteral("Tell me more"), QStringLiteral("Shorter"), QStringLiteral("In French")});
        // Even the impact due at 0 ms waits for the event loop, so nothing has played when
        // setSuggestions() returns.
        QCOMPARE(haptics.softImpacts(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(haptics.softImpacts(), 4, TestSupport::eventWaitMs);
    }

    // The gate is read when the list arrives: closed then, nothing is scheduled. A strip that goes
    // takes its impacts still due with it. An empty list shows nothing, so nothing plays for it.
    void theStripPlaysNothingUnlessItsViewsComeInWithTheGateOpen_data() {
        QTest::addColumn<bool>("activeWhenListed");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<bool>("stripGoes");
        QTest::newRow("gate closed") << false << QStringList{"Tell me more"} << false;
        QTest::newRow("strip gone") << true << QStringList{"Tell me more", "Shorter"} << true;
        QTest::newRow("empty list") << true << QStringList{} << false;
    }
    void theStripPlaysNothingUnlessItsViewsComeInWithTheGateOpen() {
        QFETCH(bool, activeWhenListed);
        QFETCH(QStringList, texts);
        QFETCH(bool, stripGoes);
        EngineFixture haptics;
        Tracked tracked;
        auto strip = std::make_unique<SuggestionStripModel>(
            SuggestionStripModel::Dependencies{haptics.engine, tracked.tracker()});
        // Must be set before the list arrives, since that is when the strip looks at it.
        haptics.active = activeWhenListed;
        strip->setSuggestions(texts);
        // Opened again before the impacts would be due. If any had been scheduled they would now
        // get through and be counted, so silence shows that none were.
        haptics.active = true;
        // Destroys the strip after its impacts were scheduled and before the event loop could run
        // the first of them.
        if (stripGoes)
            strip.reset();
        // The strip schedules its impacts on real timers: a real while past the last (270 ms).
        QTest::qWait(400);
        QCOMPARE(haptics.softImpacts(), 0);
    }
};

VANTREL_GUI_TEST_CLASS(ComposerLogicTest)
#include "ComposerLogicTest.moc"
