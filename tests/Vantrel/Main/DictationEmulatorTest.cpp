// Dictation end to end: the app's window against an in-process emulator and a real sound server's
// virtual microphone (scripts/test starts one; elsewhere it runs on a machine with an audio input).
// The voice button opens the panel (or, with the banner switch on, the recording banner), a tap
// finishes, the emulator's transcription lands in the composer, selected; a panel closed while
// listening leaves no recording stream on the sound server.
#include "EmulatorApp.h"
#include "Flagpole/FeatureFlagRegistrations.h"
#include "Support/SoundInputs.h"
#include "Support/TestMain.h"
#include "TVKMarkdown/CodeHighlighter.h"
#include "Vantrel/UI/Banners/BannerCardModel.h"

#include <QCoreApplication>
#include <QProcess>

#include <algorithm>

using MainTesting::waitMs;

namespace {

const QString dictated = QStringLiteral("Which lighthouse has the brightest lamp on the coast?");

// This process's recording streams on the sound server: a microphone the app holds open shows as one
// or more. The server is shared with the other recording tests, which may record meanwhile.
int recordingStreams() {
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("source-outputs")});
    if (!pactl.waitForFinished(waitMs) || pactl.exitCode() != 0)
        return -1;
    const QString ours =
        QStringLiteral("application.process.id = \"%1\"").arg(QCoreApplication::applicationPid());
    const QStringList streams =
        QString::fromUtf8(pactl.readAllStandardOutput()).split(QStringLiteral("Source Output #"));
    return int(std::count_if(streams.cbegin(), streams.cend(),
                             [&ours](const QString &stream) { return stream.contains(ours); }));
}

// A fresh app on the emulator, signed in, on a new chat, its connection up; the banner switch as
// asked.
struct DictationApp {
    Emulator::Server server;
    MainTesting::App app{server, std::make_shared<Platform::InMemorySecureStore>(), true};

    explicit DictationApp(bool bannerUI) {
        app.path->report(Platform::Device::NetworkPathStatus::satisfied);
        app.settings()->setFirstLaunch(false);
        app.settings()->setSeenDisclosures(true);
        app.shell->container()
            .resolve(Flagpole::localFeatureFlagManagerKey)
            ->setLocalOverride(bannerUI, Flagpole::LocalFeatureFlagKey::bannerVeliskUI);
        // Long enough to see the conversion.
        Emulator::Fault slowly;
        slowly.delayMs = 1500;
        server.updateKnobs([slowly](Emulator::Knobs &knobs) {
            knobs.transcription = dictated;
            knobs.faults.insert(QStringLiteral("transcribe"), slowly);
        });
    }
    bool signIn() {
        if (!QTest::qWaitFor([this] { return app.ready(QStringLiteral("logIn")); }, waitMs))
            return false;
        app.click(QStringLiteral("logIn"));
        return QTest::qWaitFor([this] { return app.ready(QStringLiteral("voiceButton")); }, waitMs);
    }
    // The voice panel's model while the composer's host holds one.
    QObject *panel() const {
        QQuickItem *view = app.item(QStringLiteral("voicePanel"));
        return view ? view->property("viewModel").value<QObject *>() : nullptr;
    }
    QString panelState() const {
        QObject *model = panel();
        return model ? model->property("stateName").toString() : QString();
    }
    // Whole seconds recorded, from the panel's time text ("0:07").
    int recordedSeconds() const {
        QObject *model = panel();
        return model ? model->property("recordingTimestamp").toString().section(u':', -1).toInt() : -1;
    }
    Vantrel::BannerCardModel *banner() const {
        QQuickItem *card = app.item(QStringLiteral("banner"));
        return card ? card->property("card").value<Vantrel::BannerCardModel *>() : nullptr;
    }
    QQuickItem *field() const { return app.item(QStringLiteral("composerText")); }
};

} // namespace

class DictationEmulatorTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        if (TestSupport::soundInputs().isEmpty() && qEnvironmentVariableIsEmpty("VANTREL_TEST_AUDIO_SINK"))
            QSKIP("no audio input on this machine (scripts/test provides a virtual one)");
    }
    void cleanupTestCase() { TVKMarkdown::endSharedCodeHighlighter(); }

    // Panel: the first dictation asks for the microphone in the window's question. Banner: the
    // answer is stored already; the banner shows the recording and the panel draws nothing.
    void dictatesIntoTheComposer_data() {
        QTest::addColumn<bool>("bannerUI");
        QTest::newRow("panel") << false;
        QTest::newRow("banner") << true;
    }
    void dictatesIntoTheComposer() {
        QFETCH(bool, bannerUI);
        DictationApp d(bannerUI);
        if (bannerUI)
            d.app.settings()->setMicrophonePermission(QStringLiteral("granted"));
        QVERIFY(d.signIn());
        // Without the panel on screen the transcript is selected only in a composer with the focus.
        if (bannerUI)
            d.app.click(QStringLiteral("composerField"));
        d.app.click(QStringLiteral("voiceButton"));
        if (!bannerUI) {
            QTRY_VERIFY_WITH_TIMEOUT(d.app.ready(QStringLiteral("alertButton_Allow")), waitMs);
            d.app.click(QStringLiteral("alertButton_Allow"));
            QTRY_COMPARE_WITH_TIMEOUT(d.app.settings()->microphonePermission().value_or(QString()),
                                      QStringLiteral("granted"), waitMs);
        }
        QTRY_COMPARE_WITH_TIMEOUT(d.panelState(), QStringLiteral("listening"), waitMs);
        QTRY_VERIFY_WITH_TIMEOUT(recordingStreams() >= 1, waitMs);
        if (bannerUI) {
            QTRY_VERIFY_WITH_TIMEOUT(d.banner() && d.banner()->shown() &&
                                         d.banner()->style() == Vantrel::BannerCardModel::Waveform,
                                     waitMs);
            QVERIFY(!d.app.visible(QStringLiteral("stateText")));
        } else {
            QVERIFY(d.app.visible(QStringLiteral("timer")));
            QCOMPARE(d.app.item(QStringLiteral("stateText"))->property("text").toString(),
                     QStringLiteral("Tap to stop recording"));
        }
        // Past the shortest recording the service takes.
        QTRY_VERIFY_WITH_TIMEOUT(d.recordedSeconds() >= 2, waitMs);

        // A tap on the panel finishes; with the banner, the voice button (now a stop button) does.
        d.app.click(bannerUI ? QStringLiteral("voiceButton") : QStringLiteral("voicePanel"));
        QTRY_COMPARE_WITH_TIMEOUT(d.panelState(), QStringLiteral("transcribing"), waitMs);
        if (bannerUI)
            QTRY_COMPARE_WITH_TIMEOUT(d.banner()->title(), QStringLiteral("Converting..."), waitMs);
        else
            QCOMPARE(d.app.item(QStringLiteral("stateText"))->property("text").toString(),
                     QStringLiteral("Converting to text…"));

        QTRY_COMPARE_WITH_TIMEOUT(d.field()->property("text").toString(), dictated, waitMs);
        QCOMPARE(d.field()->property("selectedText").toString(), dictated);
        QCOMPARE(int(d.server.requests(QStringLiteral("transcribe")).size()), 1);
        if (bannerUI)
            QTRY_COMPARE_WITH_TIMEOUT(d.banner()->title(), QStringLiteral("Text converted."), waitMs);
        // Done closes the panel a second later; the microphone went off at the tap.
        QTRY_VERIFY_WITH_TIMEOUT(!d.panel(), waitMs);
        QTRY_COMPARE_WITH_TIMEOUT(recordingStreams(), 0, waitMs);
    }

    // A new chat starts under a panel that is listening (a link handed to the app): the panel goes,
    // and its dictation with it.
    void closingWhileListeningReleasesTheMicrophone() {
        DictationApp d(false);
        d.app.settings()->setMicrophonePermission(QStringLiteral("granted"));
        QVERIFY(d.signIn());
        // A chat with a reply, which a new chat replaces.
        d.app.send(QStringLiteral("Hello"));
        QTRY_VERIFY_WITH_TIMEOUT(!d.app.context()->isNewThread(), waitMs);
        QTRY_VERIFY_WITH_TIMEOUT(d.app.rows() >= 2 && d.app.ready(QStringLiteral("voiceButton")), waitMs);
        const QString before = d.app.conversationId();
        d.app.click(QStringLiteral("voiceButton"));
        QTRY_COMPARE_WITH_TIMEOUT(d.panelState(), QStringLiteral("listening"), waitMs);
        QTRY_VERIFY_WITH_TIMEOUT(recordingStreams() >= 1, waitMs);
        d.app.shell->openUrl(QUrl(QStringLiteral("vantrel://new-conversation")));
        QTRY_VERIFY_WITH_TIMEOUT(d.app.conversationId() != before, waitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!d.panel(), waitMs);
        QTRY_COMPARE_WITH_TIMEOUT(recordingStreams(), 0, waitMs);
        QVERIFY(d.server.requests(QStringLiteral("transcribe")).isEmpty());
    }
};

VANTREL_GUI_TEST_CLASS(DictationEmulatorTest)
#include "DictationEmulatorTest.moc"
