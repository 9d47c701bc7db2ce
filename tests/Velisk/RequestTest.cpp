// One voice request with the real client against the emulator and the recorder over a fake platform:
// too short or uploaded, the language part, trimming, cancelling while recording or uploading, the
// time-out, the backend's refusal, interruptions and a retry from a stored file.
#include "API/EmulatorClient.h"
#include "Support/Await.h"
#include "Support/TestMain.h"
#include "Velisk/RecorderTools.h"
#include "VoiceServices.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

using namespace Velisk;
using APITestSupport::fault;
using Platform::Audio::AudioInterruption;
using TestSupport::awaitTask;

namespace {

// The text the emulator answers when a test leaves its transcription knob alone, so the successful
// cases compare with it.
const QString lighthouse = QStringLiteral("What is the tallest lighthouse in the world?");

// Every state a request went through, as text.
struct RequestStates {
    QStringList seen;
    // Declared after the list, so it is destroyed before the list its sink appends to.
    Platform::Subscription subscription;
    explicit RequestStates(const VeliskRequest &request) {
        // Subscribing hands over the current state at once: a request already recording starts the
        // list with "listening", one not yet started with "preparing". The sink keeps this
        // object's address, so a RequestStates must stay where it was built.
        subscription = request.requestStatePublisher().subscribeSink(
            [this](const VeliskRequest::RequestState &state) { seen << state.description(); });
    }
    QString last() const { return seen.isEmpty() ? QString() : seen.last(); }
};

QString cancelledWith(const QString &language, const QString &file) {
    return QStringLiteral("done(transcriptionCancelled(\"%1\", %2))")
        .arg(language, QUrl::fromLocalFile(file).toString());
}

} // namespace

class RequestTest : public QObject {
    Q_OBJECT

    APITestSupport::EmulatorClient emulator_;
    // Owns the fakes. The permission store and the tracker it registers capture its address, so it
    // has to outlive the container that holds them.
    std::unique_ptr<VeliskTest::VoiceServices> services_;
    std::unique_ptr<Platform::Container> container_;
    std::shared_ptr<SimpleRecorder> recorder_;

    // With a stored file the request gets a null recorder, otherwise the shared one. Dependencies
    // are resolved from the container on each call, so an override counts only for requests made
    // after it.
    std::shared_ptr<VeliskRequest> makeRequest(std::optional<QString> language,
                                               std::optional<QUrl> stored = {}) {
        return Platform::makeService<VeliskRequest>(
            VeliskRequest::Dependencies::resolve(*container_), std::move(language),
            stored ? nullptr : std::static_pointer_cast<Recorder>(recorder_), std::move(stored));
    }
    // A request that records and finishes after seconds by the recorder's clock.
    std::shared_ptr<VeliskRequest> recorded(double seconds, std::optional<QString> language = {}) {
        auto request = makeRequest(std::move(language));
        awaitTask(request->startListening(recorder_));
        // The fake recorder exists only once listening has started, so its clock is set after
        // that. The length is simply assigned: a three-second take costs no waiting.
        services_->recorders.last().time = seconds;
        return request;
    }
    // The newest fake platform recorder. Call it only after a recording has started in the current
    // test.
    Platform::Audio::FakeAudioRecorder &take() { return services_->recorders.last(); }
    QStringList requestLines() const { return services_->veliskLines->lines(); }

private slots:
    // Qt Test runs this before each test function and each data row. The order matters: the client
    // is taken from the started emulator, registerIn leaves the backend key to be filled here, and
    // the recorder resolves its dependencies last, from the complete container.
    void init() {
        emulator_.start();
        services_ = std::make_unique<VeliskTest::VoiceServices>();
        container_ = std::make_unique<Platform::Container>();
        services_->registerIn(*container_);
        container_->override(API::apiKey, std::shared_ptr<API::API>(emulator_.client()));
        recorder_ = Platform::makeService<SimpleRecorder>(SimpleRecorder::Dependencies::resolve(*container_));
    }
    // Releases in the reverse order of init, users before what they use. The folder is emptied
    // too, so no take is left for the next row.
    void cleanup() {
        recorder_.reset();
        container_.reset();
        services_.reset();
        emulator_.stop();
        QDir(RecorderTools::recordingsFolder()).removeRecursively();
    }

    // Exactly one second is too short; the language part goes only with a language.
    void aTakeIsUploadedOnlyWhenLongerThanOneSecond_data() {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<std::optional<QString>>("language");
        QTest::addColumn<bool>("uploaded");
        QTest::newRow("1.0 s") << 1.0 << std::optional<QString>(QStringLiteral("sv")) << false;
        QTest::newRow("1.05 s in Swedish") << 1.05 << std::optional<QString>(QStringLiteral("sv")) << true;
        QTest::newRow("1.05 s, detected") << 1.05 << std::optional<QString>() << true;
    }
    void aTakeIsUploadedOnlyWhenLongerThanOneSecond() {
        QFETCH(double, seconds);
        QFETCH(std::optional<QString>, language);
        QFETCH(bool, uploaded);
        const auto request = recorded(seconds, language);
        // Subscribed once recording runs, so "preparing" is already past and is not in the
        // expected lists below.
        RequestStates states(*request);
        awaitTask(request->finishListening());
        if (!uploaded) {
            QCOMPARE(states.seen, QStringList({"listening", "done(error(recordingTooShort))"}));
            QVERIFY(requestLines().contains(QStringLiteral("info: Recording is too short")));
            QVERIFY(emulator_.server->requests(QStringLiteral("transcribe")).isEmpty());
            return;
        }
        // finishListening returns while the upload is still under way, so the final state has to
        // be waited for with the event loop running.
        QTRY_COMPARE_WITH_TIMEOUT(states.last(),
                                  QStringLiteral("done(transcription(\"%1\"))").arg(lighthouse),
                                  TestSupport::eventWaitMs);
        QCOMPARE(states.seen.mid(0, 2), QStringList({"listening", "transcribing"}));
        const QByteArray body = emulator_.only(QStringLiteral("transcribe")).body;
        QVERIFY(body.contains("filename=\"audio.m4a\"\r\nContent-Type: audio/m4a\r\n\r\nfake audio\r\n"));
        // The first check pins the value sent; the second also rules out a language part with an
        // empty or different value when no language was given.
        QCOMPARE(body.contains("name=\"language\"\r\n\r\nsv\r\n"), bool(language));
        QCOMPARE(body.contains("name=\"language\""), bool(language));
        QVERIFY(requestLines().contains(QStringLiteral("debug: Transcription obtained")));
    }

    void anAnswerOfWhiteSpaceIsAnEmptyText() {
        // Only white space comes back, and trimming leaves nothing. The request still ends as a
        // transcription, with empty text, and not as an error.
        emulator_.server->updateKnobs(
            [](Emulator::Knobs &knobs) { knobs.transcription = QStringLiteral(" \n\t \r\n"); });
        const auto request = recorded(2);
        RequestStates states(*request);
        awaitTask(request->finishListening());
        QTRY_COMPARE_WITH_TIMEOUT(states.last(), QStringLiteral("done(transcription(\"\"))"),
                                  TestSupport::eventWaitMs);
    }

    // The microphone goes off and the take becomes known, so it can be sent again.
    void aCancelWhileListeningStopsTheRecorderFirst() {
        // Three seconds is well over the minimum length, so the missing upload below is due to the
        // cancel and not to a short take.
        const auto request = recorded(3, QStringLiteral("de"));
        awaitTask(request->cancel());
        QVERIFY(take().stopped);
        QVERIFY(!recorder_->isRecording());
        QCOMPARE(request->requestState().description(),
                 cancelledWith(QStringLiteral("de"), take().filePath()));
        QVERIFY(emulator_.server->requests(QStringLiteral("transcribe")).isEmpty());
        // A finished request changes no more.
        awaitTask(request->cancel());
        // Unlike the second cancel, this call leaves an error line that names the state it was
        // refused in, here the whole cancelled description.
        awaitTask(request->finishListening());
        QCOMPARE(request->requestState().description(),
                 cancelledWith(QStringLiteral("de"), take().filePath()));
        QVERIFY(
            requestLines().contains(QStringLiteral("error: Wrong state when finishListening is called, ") +
                                    cancelledWith(QStringLiteral("de"), take().filePath())));
    }

    void aCancelWhileUploadingSurvivesTheLateFailure() {
        // The emulator holds its answer for 300 ms and then fails it with a 500, which leaves time
        // to cancel while the upload is open.
        emulator_.server->setFault(QStringLiteral("transcribe"), fault([](Emulator::Fault &f) {
                                       f.delayMs = 300;
                                       f.status = 500;
                                   }));
        const auto request = recorded(2, QStringLiteral("fr"));
        RequestStates states(*request);
        awaitTask(request->finishListening());
        QCOMPARE(states.last(), QStringLiteral("transcribing"));
        // A second finish during the upload is refused with a log line. It adds no state, and the
        // server still counts one upload.
        awaitTask(request->finishListening());
        QVERIFY(requestLines().contains(
            QStringLiteral("error: Wrong state when finishListening is called, transcribing")));
        // The cancel must wait until the server has the upload. Sent earlier, it could stop the
        // request before there was an answer to arrive late, and the test would prove nothing.
        QTRY_COMPARE_WITH_TIMEOUT(emulator_.server->requests(QStringLiteral("transcribe")).size(), 1,
                                  TestSupport::eventWaitMs);
        awaitTask(request->cancel());
        const QString cancelled = cancelledWith(QStringLiteral("fr"), take().filePath());
        QCOMPARE(states.last(), cancelled);
        // The refusal comes 300 ms after the upload on the emulator's real timer, and nothing says
        // it was dropped: waiting past it shows it does not overwrite the cancel.
        QTest::qWait(600);
        // The full list is compared, so a failure reported after the cancel would show up as a
        // fourth entry.
        QCOMPARE(states.seen, QStringList({"listening", "transcribing", cancelled}));
    }

    // Only our own cancel reads as cancelled; the client's time-out is a failure of the connection.
    void aTimeOutIsAFailureNotACancel() {
        // The answer takes 2000 ms and the client below waits 200 ms, so the client always gives
        // up first.
        emulator_.server->setFault(QStringLiteral("transcribe"),
                                   fault([](Emulator::Fault &f) { f.delayMs = 2000; }));
        API::ClientOptions options;
        options.transcriptionTimeout = std::chrono::milliseconds(200);
        // Has to come before recorded(), which resolves the client while making the request; the
        // client from init would keep its own time-out.
        container_->override(API::apiKey, std::shared_ptr<API::API>(emulator_.client(options)));
        const auto request = recorded(2);
        awaitTask(request->finishListening());
        QTRY_COMPARE_WITH_TIMEOUT(request->requestState().kind, VeliskRequest::RequestState::Kind::done,
                                  TestSupport::eventWaitMs);
        const auto finish = *request->requestState().finish;
        QCOMPARE(finish.error->kind(), VeliskError::Kind::transcriptionAPIError);
        QCOMPARE(finish.error->errorDescription(),
                 QStringLiteral(
                     "The recording could not be processed. Please check your internet connection. (-1001)"));
    }

    // The log line carries the request id and the body's start: a body the backend fills with a
    // megabyte would otherwise go whole into an uploaded record.
    void aRefusalLogsItsRequestIdAndMessage_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("logged");
        QTest::newRow("short") << QByteArray(R"({"detail": "too large"})") << R"({"detail": "too large"})";
        const QByteArray huge = "{\"detail\": \"" + QByteArray(1024 * 1024, 'x') + "\"}";
        // The opening {"detail": " takes 12 characters, so the expected text is those and 188 x's,
        // 200 in all, followed by the ellipsis. The short body of 23 characters is logged
        // unchanged.
        QTest::newRow("a megabyte") << huge << QString::fromLatin1(huge.left(200)) + QStringLiteral("…");
    }
    void aRefusalLogsItsRequestIdAndMessage() {
        QFETCH(QByteArray, body);
        QFETCH(QString, logged);
        emulator_.server->setFault(QStringLiteral("transcribe"), fault([&](Emulator::Fault &f) {
                                       f.status = 413;
                                       f.body = body;
                                   }));
        const auto request = recorded(2);
        awaitTask(request->finishListening());
        QTRY_COMPARE_WITH_TIMEOUT(request->requestState().kind, VeliskRequest::RequestState::Kind::done,
                                  TestSupport::eventWaitMs);
        QCOMPARE(request->requestState().finish->error->kind(), VeliskError::Kind::transcriptionAPIError);
        // Kept in a local because the iterator found next points into it and is read down to the
        // end of the test.
        const auto calls = services_->veliskLines->calls();
        const auto line = std::find_if(calls.begin(), calls.end(), [](const TestSupport::LogCall &call) {
            return call.message.startsWith(u"Error receiving response from API. ");
        });
        // Ends the test here if no such line was logged, before the iterator is dereferenced.
        QVERIFY(line != calls.end());
        // The edge network's request id, then the body.
        const QRegularExpression shape(
            QStringLiteral(R"(^Error receiving response from API\. (\S+) Message: )"));
        const auto match = shape.match(line->message);
        QVERIFY2(match.hasMatch(), qPrintable(line->message.left(300)));
        // Compares everything after the matched prefix, so text left over beyond the cut would
        // fail as well as text missing from it.
        QCOMPARE(line->message.mid(match.capturedLength()), logged);
        QCOMPARE(line->level, QStringLiteral("error"));
        QVERIFY(!line->error.isEmpty());
    }

    void anInterruptionFinishesTheTake() {
        const auto request = recorded(2.5);
        RequestStates states(*request);
        // None of these three may end the take. The empty one leaves no log line, the ended one
        // and the unknown 7 leave one each, and the state stays "listening".
        services_->interruptions->post(AudioInterruption{std::nullopt});
        services_->interruptions->post(AudioInterruption{AudioInterruption::ended});
        services_->interruptions->post(AudioInterruption{7});
        TestSupport::drainEvents();
        QCOMPARE(states.seen, QStringList{"listening"});
        services_->interruptions->post(AudioInterruption{AudioInterruption::began});
        QTRY_COMPARE_WITH_TIMEOUT(states.last(),
                                  QStringLiteral("done(transcription(\"%1\"))").arg(lighthouse),
                                  TestSupport::eventWaitMs);
        // By now the request is done, and a further start of an interruption is not handled: five
        // posts leave just three lines below.
        services_->interruptions->post(AudioInterruption{AudioInterruption::began});
        TestSupport::drainEvents();
        QCOMPARE(services_->recorderLines->lines().filter(QStringLiteral("interruption")),
                 QStringList({"debug: Handling an interruption ending.",
                              "error: Asked to handle an unknown interruption case.",
                              "debug: Handling an interruption starting."}));
        // The last entry was checked above, so this pins the count: one upload, one finish and
        // nothing after it.
        QCOMPARE(states.seen, QStringList({"listening", "transcribing", states.last()}));
    }

    void aRetryNeverListens_data() {
        QTest::addColumn<bool>("fileThere");
        QTest::newRow("the file is there") << true;
        QTest::newRow("the file is gone") << false;
    }
    void aRetryNeverListens() {
        QFETCH(bool, fileThere);
        const QString path = RecorderTools::recordingsFolder() + QStringLiteral("/earlier.m4a");
        if (fileThere) {
            // The inner scope closes the file, which flushes its bytes to disk before the request
            // reads them.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("earlier take");
        }
        const auto request = makeRequest(QStringLiteral("it"), QUrl::fromLocalFile(path));
        RequestStates states(*request);
        // Starts from the stored file instead of the microphone; the request goes from "preparing"
        // straight to "transcribing".
        awaitTask(request->kickOffTranscription());
        QTRY_COMPARE_WITH_TIMEOUT(request->requestState().kind, VeliskRequest::RequestState::Kind::done,
                                  TestSupport::eventWaitMs);
        QCOMPARE(states.seen.mid(0, 2), QStringList({"preparing", "transcribing"}));
        if (fileThere) {
            QCOMPARE(states.last(), QStringLiteral("done(transcription(\"%1\"))").arg(lighthouse));
            QVERIFY(emulator_.only(QStringLiteral("transcribe")).body.contains("earlier take"));
        } else {
            // A missing file is noticed only after "transcribing" and ends with the same error
            // kind as a refusal by the backend.
            QCOMPARE(states.last(), QStringLiteral("done(error(transcriptionAPIError))"));
        }
        // Holds for both rows: no platform recorder was even created, whether or not the upload
        // succeeded.
        QVERIFY(services_->recorders.made.empty());
    }

    void aStartThatFailsEndsTheRequest_data() {
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("finish");
        QTest::newRow("the microphone is refused") << true << "done(error(microphoneAccessNotGranted))";
        QTest::newRow("the recorder fails") << false << "done(error(recordingCannotStart))";
    }
    void aStartThatFailsEndsTheRequest() {
        QFETCH(bool, refused);
        QFETCH(QString, finish);
        // Both settings work after init because the fakes are consulted when recording starts: the
        // permission store reads storedPermission through a callback on each request for it.
        if (refused)
            services_->storedPermission = QStringLiteral("denied");
        else
            services_->recorders.startFailure = Platform::Audio::AudioRecorderError::Kind::noInput;
        const auto request = makeRequest(std::nullopt);
        RequestStates states(*request);
        awaitTask(request->startListening(recorder_));
        // "listening" is announced before the permission or the recorder has been tried, so a
        // failed start passes through it too.
        QCOMPARE(states.seen, QStringList({"preparing", "listening", finish}));
        // The two failures report differently: a refused microphone is tracked as a product event
        // without the log line, a failing recorder is logged without an event.
        QCOMPARE(services_->tracked,
                 refused ? QStringList{"iOS: Velisk: Microphone Access Not Granted"} : QStringList());
        QCOMPARE(requestLines().contains(QStringLiteral("error: Cannot start recording.")), !refused);
        // The watcher never started.
        services_->interruptions->post(AudioInterruption{AudioInterruption::began});
        TestSupport::drainEvents();
        QVERIFY(services_->recorderLines->lines().filter(QStringLiteral("interruption")).isEmpty());
    }
};

// The class with Q_OBJECT lives in a .cpp file, so its generated moc code is included after it,
// where the class is fully defined.
VANTREL_TEST_CLASS(RequestTest)
#include "RequestTest.moc"
