// The voice engine over the real client against the emulator and the recorder over a fake platform:
// what each operation does by the current request's state, the published states, retries, the
// error texts and the starts that wait for the user's permission.
#include "API/APIError.h"
#include "API/EmulatorClient.h"
#include "API/TransportError.h"
#include "Platform/Async/Spawn.h"
#include "Support/Await.h"
#include "Support/Errors.h"
#include "Support/TestMain.h"
#include "Velisk/RecorderTools.h"
#include "Velisk/Velisk.h"
#include "VoiceServices.h"

#include <QDir>
#include <QFile>
#include <QNetworkReply>
#include <QTest>

// Before any use of the type in a data table: a declaration after its first use does not compile
// once optimised.
Q_DECLARE_METATYPE(std::shared_ptr<Velisk::VeliskError>)

using namespace Velisk;
using APITestSupport::fault;
using TestSupport::as;
using TestSupport::awaitTask;
using TestSupport::failureOf;

namespace {

// The tests expect the emulator to answer a transcription with this text. It is compared word for
// word, so it has to change together with the emulator's answer.
const QString lighthouseAnswer = QStringLiteral("What is the tallest lighthouse in the world?");
const QString answered = QStringLiteral("done: ") + lighthouseAnswer;

// Turns a state into one string, so that a whole run of states can be compared as a QStringList
// and a failure prints readably. An error state must carry its error, because what() is read
// without a null check. The tests expect that to be the kind's name, as in "error:
// transcriptionCancelled".
QString engineStateText(const VeliskState &state) {
    switch (state.kind) {
    case VeliskState::Kind::listening:
        return QStringLiteral("listening");
    case VeliskState::Kind::done:
        return QStringLiteral("done: ") + state.text;
    case VeliskState::Kind::error:
        return QStringLiteral("error: ") + QString::fromLatin1(state.error->what());
    case VeliskState::Kind::idle:
        return QStringLiteral("idle");
    case VeliskState::Kind::preparing:
        return QStringLiteral("preparing");
    case VeliskState::Kind::transcribing:
        return QStringLiteral("transcribing");
    }
    // Reached when no case matches. With no default label, a compiler can warn about a kind left
    // out of the switch.
    return {};
}

// Records the states a publisher delivers from the moment of subscribing. The callback holds this,
// so an instance must stay where it was built and not be copied or moved. The list is declared
// before the subscription and is therefore destroyed after it.
struct EngineStates {
    QStringList seen;
    Platform::Subscription subscription;
    EngineStates(const Platform::Publisher<VeliskState> &publisher, QObject *context) {
        subscription = publisher.subscribe(
            context, [this](const VeliskState &state) { seen << engineStateText(state); });
    }
    // Gives an empty string before the first delivery, so a QTRY comparison can poll it from the
    // start without touching an empty list.
    QString last() const { return seen.isEmpty() ? QString() : seen.last(); }
};

} // namespace

// Each test gets its own emulator, fake platform, container and engine from init(). Tests drive
// the engine's operations with awaitTask, move the fake recorder's clock by hand, and read the
// outcome from the engine's state, its publisher or the requests the emulator received. States and
// uploads arrive through the event loop, so they are waited for with QTRY macros and not read
// straight after a call.
class EngineTest : public QObject {
    Q_OBJECT

    APITestSupport::EmulatorClient emulator_;
    std::unique_ptr<VeliskTest::VoiceServices> services_;
    std::unique_ptr<Platform::Container> container_;
    std::shared_ptr<Velisk::Velisk> engine_;

    // Starts a take and lets the recorder's clock reach seconds.
    void listen(std::optional<QString> language = {}, double seconds = 2) {
        // The fake recorder of this take exists once the start has ended, so last() below must
        // come after it. The default of 2 seconds is above the 1 second a recording must exceed,
        // so finishing such a take uploads it.
        awaitTask(engine_->startListening(std::move(language)));
        services_->recorders.last().time = seconds;
    }
    // Brings the engine's current request into the state named.
    void bringTo(const QString &state) {
        // The language is set here so that the retry rows can check that "sv" is sent again,
        // although a retry takes no language itself.
        listen(QStringLiteral("sv"));
        if (state == u"listening")
            return;
        // Both remaining states pass through here. For "transcribing" the helper returns with the
        // upload still under way, which holds only if the caller has delayed the service first.
        // The wait for exactly one upload also means this helper can run just once per test,
        // before anything else is uploaded.
        awaitTask(engine_->finishListening());
        // The state reads transcribing before the upload reaches the service: wait for it, so
        // that a count of uploads taken next holds this one.
        QTRY_COMPARE_WITH_TIMEOUT(uploads(), 1, TestSupport::eventWaitMs);
        // The wait is for the final text and not for a change of state, so a request that ends in
        // an error fails here.
        if (state == u"done")
            QTRY_COMPARE_WITH_TIMEOUT(engineStateText(engine_->state()), answered, TestSupport::eventWaitMs);
    }
    // Counts what has reached the emulator, which can lag behind the state the engine shows.
    int uploads() const { return int(emulator_.server->requests(QStringLiteral("transcribe")).size()); }

private slots:
    // The order matters. The fakes are registered first, then the API client and the recorder are
    // put in their places, and the engine comes last because it resolves its dependencies from the
    // finished container. The emulator is started before a client is taken from it.
    void init() {
        emulator_.start();
        services_ = std::make_unique<VeliskTest::VoiceServices>();
        container_ = std::make_unique<Platform::Container>();
        services_->registerIn(*container_);
        container_->override(API::apiKey, std::shared_ptr<API::API>(emulator_.client()));
        container_->override(recorderKey, Platform::makeService<SimpleRecorder>(
                                              SimpleRecorder::Dependencies::resolve(*container_)));
        engine_ = Platform::makeService<Velisk::Velisk>(Velisk::Velisk::Dependencies::resolve(*container_));
    }
    // Takes things down in the reverse order of init(): the engine goes while the container, fakes
    // and emulator still stand. The recordings folder is removed last, so no take is left for the
    // next test to find.
    void cleanup() {
        engine_.reset();
        container_.reset();
        services_.reset();
        emulator_.stop();
        QDir(RecorderTools::recordingsFolder()).removeRecursively();
    }

    // With no request yet, finishing and cancelling complete without an error and without a change
    // of state. A retry is different: it throws missingRecording to its caller, and the state
    // still reads idle.
    void beforeAnyStartNothingHappens() {
        QCOMPARE(engineStateText(engine_->state()), QStringLiteral("idle"));
        awaitTask(engine_->finishListening());
        awaitTask(engine_->cancel());
        const auto failure = failureOf([&] { awaitTask(engine_->retryTranscription()); });
        QCOMPARE(as<VeliskError>(failure)->kind(), VeliskError::Kind::missingRecording);
        QCOMPARE(engineStateText(engine_->state()), QStringLiteral("idle"));
    }

    // Three current states times four operations give twelve rows. Where a start or retry
    // interrupts an unfinished request, the list begins with that request's cancellation; from
    // "done" there is nothing left to cancel, so it is absent.
    void eachOperationByTheCurrentRequestsState_data() {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QStringList>("after"); // the states published once the operation began
        const QString cancelled = QStringLiteral("error: transcriptionCancelled");
        QTest::newRow("listening, start") << "listening"
                                          << "start" << QStringList{cancelled, "preparing", "listening"};
        QTest::newRow("listening, finish") << "listening"
                                           << "finish" << QStringList{"transcribing", answered};
        QTest::newRow("listening, cancel") << "listening"
                                           << "cancel" << QStringList{cancelled};
        // A retry while listening uploads what the running take has recorded so far, after the
        // listening request has been reported as cancelled.
        QTest::newRow("listening, retry") << "listening"
                                          << "retry" << QStringList{cancelled, "transcribing", answered};
        QTest::newRow("transcribing, start") << "transcribing"
                                             << "start" << QStringList{cancelled, "preparing", "listening"};
        // The take is already finished, so a second finish publishes nothing of its own and the
        // one state that follows is the answer of the running upload.
        QTest::newRow("transcribing, finish") << "transcribing"
                                              << "finish" << QStringList{answered};
        QTest::newRow("transcribing, cancel") << "transcribing"
                                              << "cancel" << QStringList{cancelled};
        QTest::newRow("transcribing, retry") << "transcribing"
                                             << "retry" << QStringList{cancelled, "transcribing", answered};
        QTest::newRow("done, start") << "done"
                                     << "start" << QStringList{"preparing", "listening"};
        // An empty list means that finishing or cancelling a completed request must leave its
        // answer standing.
        QTest::newRow("done, finish") << "done"
                                      << "finish" << QStringList{};
        QTest::newRow("done, cancel") << "done"
                                      << "cancel" << QStringList{};
        QTest::newRow("done, retry") << "done"
                                     << "retry" << QStringList{"transcribing", answered};
    }
    void eachOperationByTheCurrentRequestsState() {
        QFETCH(QString, current);
        QFETCH(QString, operation);
        QFETCH(QStringList, after);
        // Long enough to act while it uploads.
        emulator_.server->setFault(QStringLiteral("transcribe"),
                                   fault([](Emulator::Fault &f) { f.delayMs = 300; }));
        bringTo(current);
        // A new subscriber gets the current state first, whatever is still posted to others.
        EngineStates states(engine_->statePublisher(), this);
        // That first delivery belongs to bringTo() and not to the operation. It has to arrive
        // before the list is cleared, or it would turn up later as an extra state at the front.
        QTRY_VERIFY_WITH_TIMEOUT(!states.seen.isEmpty(), TestSupport::eventWaitMs);
        states.seen.clear();
        // Taken before the operation, because the number depends on the row: a retry from
        // "listening" goes from 0 uploads to 1, one from "done" from 1 to 2.
        const int uploadsBefore = uploads();
        if (operation == u"start")
            awaitTask(engine_->startListening(std::nullopt));
        else if (operation == u"finish")
            awaitTask(engine_->finishListening());
        else if (operation == u"cancel")
            awaitTask(engine_->cancel());
        else
            awaitTask(engine_->retryTranscription());
        if (after.isEmpty()) {
            // A change the operation made would be published on a posted turn.
            TestSupport::drainEvents();
        } else {
            // Waits for the last expected state, then the comparison below checks the whole list,
            // so a missing, additional or reordered state in between still fails.
            QTRY_COMPARE_WITH_TIMEOUT(states.last(), after.last(), TestSupport::eventWaitMs);
        }
        QCOMPARE(states.seen, after);
        // A retry sends the same file in the same language.
        if (operation == u"retry") {
            const auto sent = emulator_.server->requests(QStringLiteral("transcribe"));
            QCOMPARE(sent.size(), uploadsBefore + 1);
            QVERIFY(sent.last().body.contains("name=\"language\"\r\n\r\nsv\r\n"));
            QVERIFY(sent.last().body.contains("fake audio"));
            // One recorder was made in the whole test, so the retry reused the finished take and
            // did not record again.
            QCOMPARE(services_->recorders.made.size(), std::size_t(1));
        }
    }

    // The old take is deleted once a new one replaces it; a retry keeps it.
    void aNewTakeReplacesTheOldFile() {
        // The path is noted while the first take is the current one, since last() refers to the
        // new recorder after the next start. The file is checked twice: present after the retry,
        // gone after the new take.
        bringTo(QStringLiteral("done"));
        const QString first = services_->recorders.last().filePath();
        awaitTask(engine_->retryTranscription());
        QTRY_COMPARE_WITH_TIMEOUT(engineStateText(engine_->state()), answered, TestSupport::eventWaitMs);
        QVERIFY(QFile::exists(first));
        listen();
        QVERIFY(!QFile::exists(first));
    }

    void aRetryAfterAFailedUploadStartsTranscribing() {
        // The fault applies to one request, so the first upload gets the 503 and the retry reaches
        // the working service.
        emulator_.server->setFault(QStringLiteral("transcribe"), fault([](Emulator::Fault &f) {
                                       f.status = 503;
                                       f.times = 1;
                                   }));
        listen(QStringLiteral("ja"));
        awaitTask(engine_->finishListening());
        QTRY_COMPARE_WITH_TIMEOUT(engineStateText(engine_->state()),
                                  QStringLiteral("error: transcriptionAPIError"), TestSupport::eventWaitMs);
        const auto publisher = awaitTask(engine_->retryTranscription());
        // Subscribes to the publisher the retry returned. Its first value must be "transcribing":
        // a subscriber to the retry must not be shown the failure of the attempt before it.
        EngineStates states(publisher, this);
        QTRY_COMPARE_WITH_TIMEOUT(states.last(), answered, TestSupport::eventWaitMs);
        QCOMPARE(states.seen.first(), QStringLiteral("transcribing"));
        const auto sent = emulator_.server->requests(QStringLiteral("transcribe"));
        QCOMPARE(sent.size(), 2);
        // Both uploads are compared with the same values, the failed one included. The line breaks
        // around "fake audio" show that it is the entire content of its form part and not a piece
        // of something longer.
        for (const auto &upload : sent) {
            QVERIFY(upload.body.contains("name=\"language\"\r\n\r\nja\r\n"));
            QVERIFY(upload.body.contains("\r\n\r\nfake audio\r\n"));
        }
    }

    // Subscribing after the request has ended delivers one value, the answer, with no replay of
    // the states that led to it.
    void aLateSubscriberGetsTheFinalState() {
        bringTo(QStringLiteral("done"));
        EngineStates states(engine_->statePublisher(), this);
        QTRY_COMPARE_WITH_TIMEOUT(states.seen, QStringList{answered}, TestSupport::eventWaitMs);
    }

    void aRefusedMicrophoneNeverListens() {
        services_->storedPermission = QStringLiteral("denied");
        // Subscribed before the start, so this one sees the whole path from idle. The one on the
        // returned publisher is made after the start has already failed and sees just the error.
        // The refusal is published as a state; startListening() itself does not throw.
        EngineStates states(engine_->statePublisher(), this);
        const auto publisher = awaitTask(engine_->startListening(std::nullopt));
        EngineStates own(publisher, this);
        QTRY_COMPARE_WITH_TIMEOUT(states.last(), QStringLiteral("error: microphoneAccessNotGranted"),
                                  TestSupport::eventWaitMs);
        QCOMPARE(states.seen, QStringList({"idle", "preparing", "error: microphoneAccessNotGranted"}));
        QTRY_COMPARE_WITH_TIMEOUT(own.seen, QStringList{"error: microphoneAccessNotGranted"},
                                  TestSupport::eventWaitMs);
    }

    // A start that fails never leaves the engine preparing.
    void aFailedStartEndsVisibly() {
        // The permission is granted and the recorder is made, but it refuses to record. The engine
        // reports its own recordingCannotStart in place of the recorder's formatNotSupported.
        services_->recorders.startFailure = Platform::Audio::AudioRecorderError::Kind::formatNotSupported;
        EngineStates states(engine_->statePublisher(), this);
        awaitTask(engine_->startListening(std::nullopt));
        QTRY_COMPARE_WITH_TIMEOUT(states.last(), QStringLiteral("error: recordingCannotStart"),
                                  TestSupport::eventWaitMs);
        QVERIFY(!states.seen.contains(QStringLiteral("listening")));
    }

    // What the user asks while the permission prompt shows is done once the take has started.
    void aFinishOrCancelDuringThePromptIsKept_data() {
        // The finish row ends in recordingTooShort because this test never moves the fake clock
        // forward, so the take that starts after the prompt is finished at once, below the 1
        // second minimum.
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("final");
        QTest::newRow("finish") << "finish"
                                << "error: recordingTooShort";
        QTest::newRow("cancel") << "cancel"
                                << "error: transcriptionCancelled";
    }
    void aFinishOrCancelDuringThePromptIsKept() {
        QFETCH(QString, operation);
        QFETCH(QString, final);
        // Without a stored answer the start has to ask, and hold keeps the prompt open until
        // answerNow() is called, which gives the test time to act in between.
        services_->storedPermission.reset();
        services_->prompt->hold = true;
        bool started = false;
        // The coroutine takes its pointers as parameters, which are copied into its frame.
        // Captures would stay in the lambda object and not in the frame.
        auto start = [](Velisk::Velisk *engine, bool *done) -> QCoro::Task<void> {
            co_await engine->startListening(std::nullopt);
            *done = true;
        };
        // Spawned and not awaited: the start cannot end before the prompt is answered, and the
        // answer is given further down in this same function.
        Platform::spawn(start(engine_.get(), &started));
        QTRY_COMPARE_WITH_TIMEOUT(services_->prompt->asked, 1, TestSupport::eventWaitMs);
        // The operation itself completes while the prompt is still open, and the state stays
        // "preparing". Its effect shows after the permission is granted.
        awaitTask(operation == u"finish" ? engine_->finishListening() : engine_->cancel());
        QCOMPARE(engineStateText(engine_->state()), QStringLiteral("preparing"));
        services_->prompt->answerNow(true);
        QTRY_VERIFY_WITH_TIMEOUT(started, TestSupport::eventWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(engineStateText(engine_->state()), final, TestSupport::eventWaitMs);
        QVERIFY(!engine_->recorder()->isRecording());
        // A take was really made after the answer and then stopped, so the request was carried out
        // on a started take and the start was not simply dropped.
        QVERIFY(services_->recorders.last().stopped);
    }

    // One row for each text. The kinds without a cause have a fixed sentence; a transcription
    // error takes its text from the exception it carries, so those rows differ by the type of that
    // exception.
    void theErrorTexts_data() {
        QTest::addColumn<std::shared_ptr<VeliskError>>("error");
        QTest::addColumn<QString>("text");
        const auto plain = [](VeliskError::Kind kind) { return std::make_shared<VeliskError>(kind); };
        // The failure is taken by its concrete type, because make_exception_ptr keeps the static
        // type of its argument. Passed as a base class, it would be sliced and could no longer be
        // told apart.
        const auto carrying = [](auto failure) {
            return std::make_shared<VeliskError>(
                VeliskError::transcriptionAPIError(std::make_exception_ptr(failure)));
        };
        QTest::newRow("cannot start") << plain(VeliskError::Kind::recordingCannotStart)
                                      << "There was a problem starting the recording.";
        QTest::newRow("missing") << plain(VeliskError::Kind::missingRecording)
                                 << "There was a problem with the recording.";
        QTest::newRow("too short") << plain(VeliskError::Kind::recordingTooShort)
                                   << "Recordings must be longer than 1s.";
        QTest::newRow("cancelled") << plain(VeliskError::Kind::transcriptionCancelled)
                                   << "The recording was cancelled.";
        QTest::newRow("no microphone") << plain(VeliskError::Kind::microphoneAccessNotGranted)
                                       << "To use Velisk, you need to allow Vantrel to use your microphone.";
        // The two transport failures share this sentence and differ in the code in brackets: -1001
        // for the time-out, and Qt's own network error number where the connection was lost.
        const QString connection = QStringLiteral(
            "The recording could not be processed. Please check your internet connection. (%1)");
        QTest::newRow("a time-out") << carrying(API::TransportError(API::TransportError::Kind::timedOut))
                                    << connection.arg(-1001);
        QTest::newRow("a lost connection")
            << carrying(API::TransportError(API::TransportError::Kind::connectionLost,
                                            QNetworkReply::RemoteHostClosedError))
            << connection.arg(int(QNetworkReply::RemoteHostClosedError));
        // The backend's error supplies its own description, and the engine's error must pass it on
        // unchanged.
        const API::APIError refused = API::APIError::codeError(500, "{}", std::nullopt, std::nullopt);
        QTest::newRow("the backend's refusal") << carrying(refused) << refused.errorDescription();
        // An unknown exception is shown by its type name and a code of 0. Its message, "odd", does
        // not appear in the text.
        QTest::newRow("anything else") << carrying(std::runtime_error("odd"))
                                       << "There was an unexpected error. (std::runtime_error, 0)";
    }
    void theErrorTexts() {
        QFETCH(std::shared_ptr<VeliskError>, error);
        QFETCH(QString, text);
        // The expected text of the refusal row is computed, not written out. If that description
        // were empty, the comparison below could pass with nothing to show the user.
        QVERIFY(!text.isEmpty());
        QCOMPARE(error->errorDescription(), text);
    }
};

VANTREL_TEST_CLASS(EngineTest)
#include "EngineTest.moc"
