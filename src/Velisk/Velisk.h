#pragma once
// The voice engine: the one service through which the app turns speech into text. It holds at most
// one current voice request and republishes that request's state as a VeliskState; a retry sends the
// current request's recording again in a new request. Failures never make its operations fail: they
// arrive as an error state (only a retry with nothing to send fails). The app has one, under the
// container key "velisk". Main thread; every operation re-reads its state after it awaits.
#include "Platform/Reactive/Published.h"
#include "Velisk/VeliskRequest.h"

#include <QObject>

namespace Velisk {

struct VeliskState {
    enum class Kind { listening, done, error, idle, preparing, transcribing };
    Kind kind = Kind::idle;
    // listening: the recorder's elapsed time and input level.
    std::optional<Platform::Publisher<double>> recordingTime;
    std::optional<Platform::Publisher<float>> averagePower;
    QString text;                     // done: the transcription, trimmed, maybe empty
    std::optional<VeliskError> error; // error

    static VeliskState of(Kind kind) { return VeliskState{kind, {}, {}, {}, {}}; }
};

class Velisk final : public QObject {
    Q_OBJECT

public:
    struct Dependencies {
        std::shared_ptr<Recorder> recorder;
        VeliskRequest::Dependencies request;

        static Dependencies resolve(Platform::Container &container);
    };

    explicit Velisk(Dependencies dependencies, QObject *parent = nullptr);

    VeliskState state() const { return state_.get(); }
    // The current value first, then every change, on the main thread.
    Platform::Publisher<VeliskState> statePublisher() const { return state_.publisher(); }
    const std::shared_ptr<Recorder> &recorder() const { return d_.recorder; }

    // Ends the current request and starts a new one that records speech in language (a two-letter
    // code, or none to let the service detect it). Returns the new request's own states.
    QCoro::Task<Platform::Publisher<VeliskState>> startListening(std::optional<QString> language);
    // Asks the current request (or the one being started) to stop recording and transcribe.
    QCoro::Task<void> finishListening();
    // Asks the current request (or the one being started) to cancel; it stays current.
    QCoro::Task<void> cancel();
    // Sends the current request's recording again, in its language, in a new request. Throws
    // VeliskError missingRecording when there is none.
    QCoro::Task<Platform::Publisher<VeliskState>> retryTranscription();

    VeliskState veliskState(const VeliskRequest::RequestState &state) const;
    // The same for a request recording with recorder.
    static VeliskState veliskState(const VeliskRequest::RequestState &state, const Recorder &recorder);

private:
    enum class PendingAction { none, finish, cancel };

    std::shared_ptr<VeliskRequest> makeRequest(std::optional<QString> language,
                                               std::shared_ptr<Recorder> recorder,
                                               std::optional<QUrl> recording);
    void makeCurrent(std::shared_ptr<VeliskRequest> request);
    Platform::Publisher<VeliskState> statesOf(const std::shared_ptr<VeliskRequest> &request) const;

    Dependencies d_;
    Platform::Published<VeliskState> state_{VeliskState::of(VeliskState::Kind::idle)};
    std::shared_ptr<VeliskRequest> currentRequest_;
    Platform::Subscription currentRequestSubscription_;
    // The request whose start is under way, and what the user asked of it meanwhile.
    std::shared_ptr<VeliskRequest> startingRequest_;
    PendingAction pendingAction_ = PendingAction::none;
};

inline constexpr Platform::Key<Velisk> veliskKey{"velisk"};

} // namespace Velisk
