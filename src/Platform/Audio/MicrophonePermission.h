#pragma once
// Whether the app may record from the microphone. The desktop has no such permission, so the app
// keeps its own: the user's answer is stored in the preferences, asked once in an in-app prompt and
// changed later only on the app's own permission page. Main thread.
#include "Platform/Async/SharedTask.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace Platform::Audio {

enum class RecordPermission {
    undetermined,
    denied,
    granted,
    unrecognised // a stored answer this build does not know
};

// Asks the user whether the app may use the microphone. The app shell shows it; tests answer.
class MicrophonePrompt {
public:
    virtual ~MicrophonePrompt() = default;
    // True when the user allows it. Ends only once the user has answered.
    virtual QCoro::Task<bool> askForMicrophone() = 0;
};

class MicrophonePermission {
public:
    // Where the answer is kept: its stored text, none while the question is open.
    struct Store {
        std::function<std::optional<QString>()> read;
        std::function<void(std::optional<QString>)> write;
    };

    MicrophonePermission(Store store, std::shared_ptr<MicrophonePrompt> prompt);

    RecordPermission recordPermission() const;
    // Shows the prompt while the question is open and stores the answer (callers that come while it
    // shows share it); answers at once otherwise. True when recording is allowed.
    QCoro::Task<bool> requestRecordPermission();
    // The app's permission page: the user changes the stored answer.
    void setRecordPermission(RecordPermission permission);

    static std::optional<QString> storedText(RecordPermission permission);
    static RecordPermission fromStoredText(const std::optional<QString> &text);

private:
    static QCoro::Task<bool> ask(std::shared_ptr<MicrophonePrompt> prompt, Store store);

    Store store_;
    std::shared_ptr<MicrophonePrompt> prompt_;
    SharedTask<bool> asking_;
};

} // namespace Platform::Audio
