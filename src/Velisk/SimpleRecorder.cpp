/*
 * Runs a take through a platform recorder while two timers copy its clock and level into published
 * values. Starts and stops share one counter in takes_: a newer claim makes the older one stale,
 * and after a wait on the recorder the holder of a stale generation leaves the shared state alone.
 * A start goes through permission, an earlier take's stop, session, recorder and timers, and sets
 * isRecording_ last. A stop reverses this and publishes the file before isRecording_ turns false.
 */
#include "Velisk/SimpleRecorder.h"

#include "Platform/Async/Spawn.h"
#include "Velisk/RecorderTools.h"

#include <QFile>
#include <QPointer>
#include <QUuid>

namespace Velisk {

using Platform::CancelledError;
using Platform::Audio::AudioSession;

namespace {

constexpr int timeIntervalMs = 100;
constexpr int levelIntervalMs = 10;

// Ends a take whose recorder object is gone; the platform recorder lives until its file is complete.
QCoro::Task<void> finishAbandonedTake(std::shared_ptr<Platform::Audio::AudioRecorder> recorder) {
    // The pointer is taken by value, so the coroutine frame owns the recorder through the wait
    // even though the SimpleRecorder is gone.
    co_await recorder->stop();
}

// A number as the platform writes a double by default: the shortest form that reads back the same,
// with ".0" when it is whole.
QString defaultDecimalForm(double value) {
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    // A whole 3 prints as "3" and becomes "3.0", while 0.25 stays as it is. The 'e' test spares
    // exponents such as "1e+20", and the 'n' test spares "nan" and "inf".
    if (!text.contains(u'.') && !text.contains(u'e') && !text.contains(u'n'))
        text += QStringLiteral(".0");
    return text;
}

} // namespace

SimpleRecorder::Dependencies SimpleRecorder::Dependencies::resolve(Platform::Container &container) {
    Dependencies d;
    d.permission = container.resolve(microphonePermissionKey);
    d.audioSession = container.resolve(audioSessionKey);
    d.makeRecorder = container.resolve(audioRecorderFactoryKey);
    d.log = container.resolve(recorderLogKey);
    return d;
}

SimpleRecorder::SimpleRecorder(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , d_(std::move(dependencies)) {
    timeTimer_.setInterval(timeIntervalMs);
    connect(&timeTimer_, &QTimer::timeout, this, [this] {
        if (audioRecorder_)
            recordingTime_.set(audioRecorder_->currentTime());
    });
    levelTimer_.setInterval(levelIntervalMs);
    // Qt's default coarse timers may shift their ticks by some percent; the precise type keeps to
    // milliseconds, which matters at a 10 ms interval.
    levelTimer_.setTimerType(Qt::PreciseTimer);
    connect(&levelTimer_, &QTimer::timeout, this, [this] {
        float level = 0;
        if (audioRecorder_) {
            audioRecorder_->updateMeters();
            level = audioRecorder_->averagePower(0);
        }
        averagePower_.set(level);
    });
}

// A destructor cannot wait, so the stop is handed to a spawned coroutine that takes the recorder
// over. stopTimers() has to come before that move, because it switches metering off through
// audioRecorder_.
SimpleRecorder::~SimpleRecorder() {
    const bool recording = isRecording_.get();
    stopTimers();
    if (audioRecorder_)
        Platform::spawn(finishAbandonedTake(std::move(audioRecorder_)));
    if (recording)
        deactivateSession();
}

QCoro::Task<void> SimpleRecorder::startRecording() {
    QPointer<SimpleRecorder> self(this);
    // Claimed before the first wait, so that a stop or a second start made while the permission
    // question is open turns this generation stale.
    Platform::TaskSlot::Generation generation = takes_.claim();
    const bool permitted = co_await RecorderTools::checkIfRecordingPermitted(*d_.permission, *d_.log);
    if (!self)
        throw CancelledError();
    if (!permitted)
        throw RecorderError(RecorderError::Kind::recordingPermissionDenied);
    // A stop or another start came while the user was asked.
    if (!takes_.isCurrent(generation))
        throw CancelledError();
    if (isRecording_.get()) {
        // The running take is stopped under a fresh generation of this start. If yet another call
        // claims one during that stop, this start gives up instead of recording over it.
        generation = takes_.claim();
        co_await stopAs(generation);
        if (!self || !takes_.isCurrent(generation))
            throw CancelledError();
    }

    activateSession();
    recordingURL_.set(std::nullopt);
    // A stop before the first tick reads this take's time, never the one before.
    recordingTime_.set(0);
    std::shared_ptr<Platform::Audio::AudioRecorder> recorder;
    try {
        const QString path = RecorderTools::recordingsFolder() + u'/' +
                             QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".m4a");
        recorder = (*d_.makeRecorder)(path, Platform::Audio::AudioFormat{});
    } catch (...) {
        failStart(std::current_exception());
    }
    // Stored before record() is awaited, so a stop that arrives during that wait finds this
    // recorder and can end it.
    audioRecorder_ = recorder;
    timeTimer_.start();
    recorder->setMeteringEnabled(true);
    levelTimer_.start();

    try {
        co_await recorder->record();
    } catch (...) {
        // An overtaken start must not call failStart(): the timers, the session and audioRecorder_
        // now belong to the newer call, so the original error gives way to a cancellation.
        if (!self || !takes_.isCurrent(generation))
            throw CancelledError();
        failStart(std::current_exception());
    }
    if (!self || !takes_.isCurrent(generation))
        throw CancelledError();
    isRecording_.set(true);
}

// The file path is read before the move empties audioRecorder_. The error is rethrown unchanged,
// so the caller of startRecording() can still tell its type.
void SimpleRecorder::failStart(std::exception_ptr error) {
    stopTimers();
    if (audioRecorder_) {
        const QString path = audioRecorder_->filePath();
        Platform::spawn(finishAbandonedTake(std::move(audioRecorder_)));
        QFile::remove(path);
    }
    deactivateSession();
    std::rethrow_exception(error);
}

QCoro::Task<double> SimpleRecorder::stopRecording() {
    return stopAs(takes_.claim());
}

// Returns the take's length in seconds even when overtaken, but then leaves the published values
// to the newer call. With no recorder made yet it returns the last published time and leaves the
// URL empty.
QCoro::Task<double> SimpleRecorder::stopAs(Platform::TaskSlot::Generation generation) {
    QPointer<SimpleRecorder> self(this);
    stopTimers();
    double duration = recordingTime_.get();
    // A copy of its own: a start made during the wait replaces audioRecorder_, while the file path
    // below must come from the take stopped here.
    const auto recorder = audioRecorder_;
    if (recorder) {
        // The recorder's own clock: the last tick may be up to 0.1 s behind.
        duration = co_await recorder->stop();
        // A start made meanwhile owns the state now.
        if (!self || !takes_.isCurrent(generation))
            co_return duration;
        recordingTime_.set(duration);
    }
    deactivateSession();
    // Published before isRecording_ changes, so whoever reacts to the end of recording already
    // finds the file.
    recordingURL_.set(recorder ? std::optional<QUrl>(QUrl::fromLocalFile(recorder->filePath()))
                               : std::nullopt);
    isRecording_.set(false);
    co_return duration;
}

void SimpleRecorder::stopTimers() {
    timeTimer_.stop();
    levelTimer_.stop();
    // Resets the level, which would otherwise stay at the last value measured.
    averagePower_.set(0);
    if (audioRecorder_)
        audioRecorder_->setMeteringEnabled(false);
}

// A session failure is logged and not passed on, so a start still goes on to try the recorder;
// deactivateSession() does the same, so that a stop still publishes its file.
void SimpleRecorder::activateSession() {
    try {
        d_.audioSession->setCategory(AudioSession::Category::playAndRecord);
        d_.audioSession->setActive(true);
        d_.log->debug(QStringLiteral("Session has been activated"));
    } catch (const std::exception &) {
        d_.log->error(QStringLiteral("Cannot activate the AVAudioSession"), std::current_exception());
    }
}

void SimpleRecorder::deactivateSession() {
    try {
        d_.audioSession->setCategory(AudioSession::Category::ambient);
        d_.audioSession->setActive(false, true);
        d_.log->debug(QStringLiteral("Session has been deactivated"));
    } catch (const std::exception &) {
        d_.log->error(QStringLiteral("Cannot deactivate the AVAudioSession"), std::current_exception());
    }
}

// Before the first take this gives "<Recorder: isRecording false, currentTime: 0.0, recordingURL:
// none>".
QString SimpleRecorder::debugDescription() const {
    const auto url = recordingURL_.get();
    return QStringLiteral("<Recorder: isRecording ") +
           (isRecording_.get() ? QStringLiteral("true") : QStringLiteral("false")) +
           QStringLiteral(", currentTime: ") + defaultDecimalForm(recordingTime_.get()) +
           QStringLiteral(", recordingURL: ") + (url ? url->toString() : QStringLiteral("none")) + u'>';
}

} // namespace Velisk
