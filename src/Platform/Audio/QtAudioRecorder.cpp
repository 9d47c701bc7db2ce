#include "Platform/Audio/QtAudioRecorder.h"

#include "Platform/Async/MainThread.h"
#include "Platform/Async/Wakeup.h"
#include "Platform/Async/Worker.h"
#include "Platform/Audio/LevelMeter.h"
#include "Platform/Process/ProcessEnd.h"

#include <QAudioSource>
#include <QFile>
#include <QMediaDevices>
#include <QMediaFormat>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <dlfcn.h>
#include <span>

namespace Platform::Audio {

namespace {

// How long a start may take to show progress, and a stop to complete the file.
constexpr int startLimitMs = 5000;
constexpr int finaliseLimitMs = 10000;
// Now and then the capture's source stops for good before its first sound, in one of two ways
// that Qt's start of a take can meet. Linked to the encoder after it started but before its
// streaming thread negotiated a format, the source loses its request to negotiate (the link's
// reconfigure event clears it) and reads from an input it never opened. Or its sound reaches the
// encoder in the moment between the link and the encoder's start. Either way it pauses, never to
// resume. A first try links at once, before any sound: on an idle machine the source has
// negotiated by then. A busy machine starts the source's thread late, so a try that shows no
// progress after stallLimitMs is stopped, and the next, in a capture of its own, first lets the
// source run for a while (its sound goes nowhere meanwhile, and the take does not yet show as
// listening): it then meets only the second way, whose moment is short.
constexpr std::array<int, 3> inputSettleMs{0, 250, 1000};
constexpr int startTries = int(inputSettleMs.size());
// A microphone shows progress within a few tenths of a second; an input that delivers its sound in
// large blocks (a virtual one) can take two seconds.
constexpr int stallLimitMs = 3000;

// Qt Multimedia starts GStreamer on the thread that first uses it, the main thread, and GStreamer's
// first start in a profile scans every plug-in installed: seconds in which the window would stop
// drawing (later starts read the registry that scan wrote). Started here first, on a worker, it is
// found started when Qt asks. Its library, which Qt's back end links and keeps for the process, is
// opened by name and never closed, so that the app needs no GStreamer headers.
QCoro::Task<void> startGStreamer() {
    static bool started = false;
    if (started)
        co_return;
    const auto start = [] {
        // By its exact name: a failed try would leave libc's error text behind on the worker.
        if (void *library = ::dlopen("libgstreamer-1.0.so.0", RTLD_NOW | RTLD_LOCAL)) {
            using Init = void (*)(int *, char ***);
            if (const auto init = reinterpret_cast<Init>(::dlsym(library, "gst_init")))
                init(nullptr, nullptr);
        }
        // GStreamer's start leaves the error of a plug-in it could not open in libc's error state
        // of this pool thread, which libc frees only when the thread ends or once the error has
        // been read twice: read it twice.
        ::dlerror();
        ::dlerror();
        return true;
    };
    co_await Platform::onWorker(start);
    started = true;
}

bool encodesAAC() {
    QMediaFormat container(QMediaFormat::Mpeg4Audio);
    return container.supportedAudioCodecs(QMediaFormat::Encode).contains(QMediaFormat::AudioCodec::AAC);
}

} // namespace

void QtAudioRecorder::selectBackend() {
    qputenv("QT_MEDIA_BACKEND", "gstreamer");
}

AudioRecorderFactory QtAudioRecorder::factory(std::shared_ptr<AudioInterruptions> interruptions) {
    return [interruptions](const QString &path, const AudioFormat &format) -> std::shared_ptr<AudioRecorder> {
        return std::shared_ptr<QtAudioRecorder>(new QtAudioRecorder(path, format, interruptions),
                                                [](QtAudioRecorder *recorder) { recorder->deleteLater(); });
    };
}

QtAudioRecorder::QtAudioRecorder(QString path, AudioFormat format,
                                 std::shared_ptr<AudioInterruptions> interruptions)
    : path_(std::move(path))
    , format_(format)
    , interruptions_(std::move(interruptions)) {
    // The input and the recorder connect this process to the sound server, whose client must not be
    // torn down at exit.
    skipLibraryTeardownAtExit();
    // The input in use went away: the take is interrupted.
    connect(new QMediaDevices(this), &QMediaDevices::audioInputsChanged, this, [this] {
        if (phase_ == Phase::recording && !QMediaDevices::audioInputs().contains(device_))
            interrupt();
    });
}

QtAudioRecorder::~QtAudioRecorder() {
    if (started_)
        started_->wake();
    for (const auto &waiter : std::exchange(finalised_, {}))
        waiter->wake();
}

void QtAudioRecorder::interrupt() {
    qCWarning(platformLog) << "the recording was interrupted:" << failure_;
    interruptions_->post(AudioInterruption{AudioInterruption::began});
}

void QtAudioRecorder::makeCapture() {
    capture_.reset();
    capture_ = std::make_unique<Capture>();
    QMediaRecorder &recorder = capture_->recorder;
    connect(&recorder, &QMediaRecorder::durationChanged, this, [this](qint64 duration) {
        if (phase_ == Phase::starting && !restarting_ && duration > 0)
            settle(Phase::recording);
    });
    connect(&recorder, &QMediaRecorder::errorOccurred, this,
            [this](QMediaRecorder::Error, const QString &text) {
                failure_ = text;
                if (phase_ == Phase::starting)
                    settle(Phase::stopped);
                else if (phase_ == Phase::recording)
                    interrupt();
                else if (phase_ == Phase::stopping)
                    settle(Phase::stopped);
            });
    connect(&recorder, &QMediaRecorder::recorderStateChanged, this,
            [this](QMediaRecorder::RecorderState state) {
                if (state == QMediaRecorder::StoppedState && phase_ == Phase::stopping)
                    settle(Phase::stopped);
            });
    capture_->input.setDevice(device_);
    capture_->session.setAudioInput(&capture_->input);
    capture_->session.setRecorder(&recorder);
    QMediaFormat mediaFormat(QMediaFormat::Mpeg4Audio);
    mediaFormat.setAudioCodec(QMediaFormat::AudioCodec::AAC);
    recorder.setMediaFormat(mediaFormat);
    recorder.setAudioSampleRate(int(format_.sampleRate));
    recorder.setAudioChannelCount(format_.channels);
    recorder.setQuality(QMediaRecorder::HighQuality);
    recorder.setEncodingMode(QMediaRecorder::ConstantQualityEncoding);
    recorder.setOutputLocation(QUrl::fromLocalFile(path_));
}

void QtAudioRecorder::settle(Phase phase) {
    const Phase before = phase_;
    phase_ = phase;
    if (before == Phase::starting && started_)
        started_->wake();
    if (phase == Phase::stopped) {
        finalDuration_ = capture_->recorder.duration() / 1000.0;
        if (levelSource_)
            levelSource_->stop();
        // The finished take lets go of the input at once, not when the object goes: a capture
        // still open on it can keep the next take's pipeline from receiving any data.
        capture_->session.setAudioInput(nullptr);
        QFile::setPermissions(path_, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        for (const auto &waiter : std::exchange(finalised_, {}))
            waiter->wake();
    }
}

QCoro::Task<void> QtAudioRecorder::record() {
    QPointer<QtAudioRecorder> self(this);
    co_await startGStreamer();
    // A stop came first.
    if (!self || phase_ != Phase::idle)
        throw CancelledError();
    if (!encodesAAC()) {
        qCWarning(platformLog) << "no AAC encoder: install gstreamer1.0-libav (avenc_aac) or "
                                  "gstreamer1.0-plugins-bad (voaacenc)";
        throw AudioRecorderError(AudioRecorderError::Kind::formatNotSupported, "no AAC encoder in MPEG-4");
    }
    device_ = QMediaDevices::defaultAudioInput();
    if (device_.isNull())
        throw AudioRecorderError(AudioRecorderError::Kind::noInput, "no audio input");
    // Made owner-only before the encoder writes into it.
    {
        QFile file(path_);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
            !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            throw AudioRecorderError(AudioRecorderError::Kind::failed, "the recording's file cannot be made");
    }
    makeCapture();

    phase_ = Phase::starting;
    for (int attempt = 1;; ++attempt) {
        if (const int settleMs = inputSettleMs[std::size_t(attempt - 1)]) {
            // A stop meanwhile wakes this wait too.
            const auto settled = started_ = Wakeup::make();
            QTimer::singleShot(settleMs, this, [settled] { settled->wake(); });
            co_await settled->wait();
            if (!self)
                throw CancelledError();
            if (phase_ != Phase::starting)
                break;
        }
        started_ = Wakeup::make();
        const auto started = started_;
        const bool lastTry = attempt == startTries;
        QTimer::singleShot(lastTry ? startLimitMs : stallLimitMs, this, [this, started, lastTry] {
            if (phase_ != Phase::starting || started_ != started)
                return;
            if (lastTry) {
                failure_ = QStringLiteral("no progress in time");
                settle(Phase::stopped);
            } else {
                started->wake();
            }
        });
        capture_->recorder.record();
        co_await started->wait();
        if (!self)
            throw CancelledError();
        if (phase_ != Phase::starting || lastTry)
            break;
        qCWarning(platformLog) << "the recording showed no progress; starting it once more";
        co_await restartCapture();
        if (!self)
            throw CancelledError();
        if (phase_ != Phase::starting)
            break;
    }
    if (phase_ != Phase::recording) {
        if (failure_.isEmpty())
            throw CancelledError();
        throw AudioRecorderError(AudioRecorderError::Kind::failed, failure_.toStdString());
    }

    QAudioFormat levelFormat;
    levelFormat.setSampleRate(16000);
    levelFormat.setChannelCount(1);
    levelFormat.setSampleFormat(QAudioFormat::Int16);
    levelSource_ = new QAudioSource(device_, levelFormat, this);
    // A few ticks' worth, so the meter follows the input closely.
    levelSource_->setBufferSize(3200);
    levelInput_ = levelSource_->start();
    if (levelInput_)
        connect(levelInput_, &QIODevice::readyRead, this, &QtAudioRecorder::readLevelSamples);
}

QCoro::Task<void> QtAudioRecorder::restartCapture() {
    QPointer<QtAudioRecorder> self(this);
    restarting_ = true;
    QMediaRecorder &recorder = capture_->recorder;
    if (recorder.recorderState() != QMediaRecorder::StoppedState) {
        const auto stopped = Wakeup::make();
        connect(&recorder, &QMediaRecorder::recorderStateChanged, this,
                [stopped](QMediaRecorder::RecorderState state) {
                    if (state == QMediaRecorder::StoppedState)
                        stopped->wake();
                });
        QTimer::singleShot(finaliseLimitMs, this, [stopped] { stopped->wake(); });
        recorder.stop();
        co_await stopped->wait();
        if (!self)
            co_return;
    }
    restarting_ = false;
    // Stopped by the user or failed meanwhile.
    if (phase_ != Phase::starting)
        co_return;
    // A recorder that could not finish its take cannot be let go safely, nor record again.
    if (capture_->recorder.recorderState() != QMediaRecorder::StoppedState) {
        failure_ = QStringLiteral("no progress in time");
        settle(Phase::stopped);
        co_return;
    }
    // A capture of its own: the stopped one still has messages of its take on the way.
    makeCapture();
}

void QtAudioRecorder::readLevelSamples() {
    while (levelInput_) {
        const qint64 read = levelInput_->read(readBuffer_.data(), qint64(readBuffer_.size()));
        if (read <= 0)
            return;
        const auto *samples = reinterpret_cast<const std::int16_t *>(readBuffer_.data());
        for (qint64 i = 0; i < read / 2; ++i) {
            levelSamples_[levelNext_] = samples[i];
            levelNext_ = (levelNext_ + 1) % levelSamples_.size();
        }
    }
}

double QtAudioRecorder::currentTime() const {
    return phase_ == Phase::stopped || !capture_ ? finalDuration_ : capture_->recorder.duration() / 1000.0;
}

void QtAudioRecorder::setMeteringEnabled(bool enabled) {
    metering_ = enabled;
    if (!enabled)
        level_ = 0;
}

void QtAudioRecorder::updateMeters() {
    if (!metering_ || !levelInput_)
        return;
    // Reads what has come in also when the source has not announced it.
    readLevelSamples();
    level_ = levelInDecibels(std::span<const std::int16_t>(levelSamples_));
}

float QtAudioRecorder::averagePower(int channel) const {
    return metering_ && channel == 0 ? level_ : 0;
}

QCoro::Task<double> QtAudioRecorder::stop() {
    QPointer<QtAudioRecorder> self(this);
    switch (phase_) {
    case Phase::idle:
        phase_ = Phase::stopped;
        co_return 0.0;
    case Phase::starting:
        // The start ends as cancelled; the encoder is stopped all the same.
        failure_.clear();
        if (started_)
            started_->wake();
        phase_ = Phase::stopping;
        capture_->recorder.stop();
        break;
    case Phase::recording:
        phase_ = Phase::stopping;
        capture_->recorder.stop();
        break;
    case Phase::stopping:
        break;
    case Phase::stopped:
        co_return finalDuration_;
    }
    if (capture_->recorder.recorderState() == QMediaRecorder::StoppedState) {
        settle(Phase::stopped);
        co_return finalDuration_;
    }
    const auto finalised = Wakeup::make();
    finalised_.push_back(finalised);
    QTimer::singleShot(finaliseLimitMs, this, [this] {
        if (phase_ == Phase::stopping)
            settle(Phase::stopped);
    });
    co_await finalised->wait();
    co_return self ? finalDuration_ : 0.0;
}

} // namespace Platform::Audio
