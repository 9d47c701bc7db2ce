/*
 * Keeps the microphone answer as text in the store and prompts only while no text is stored. Each
 * check reads the store anew, so a changed answer counts from the next call. Requests made while a
 * prompt is open wait on one shared task, which takes its result from the store.
 */
#include "Platform/Audio/MicrophonePermission.h"

namespace Platform::Audio {

MicrophonePermission::MicrophonePermission(Store store, std::shared_ptr<MicrophonePrompt> prompt)
    : store_(std::move(store))
    , prompt_(std::move(prompt)) {}

std::optional<QString> MicrophonePermission::storedText(RecordPermission permission) {
    switch (permission) {
    case RecordPermission::granted:
        return QStringLiteral("granted");
    case RecordPermission::denied:
        return QStringLiteral("denied");
    // Neither has a text, so setting one of them clears the stored answer and the next request
    // prompts again.
    case RecordPermission::undetermined:
    case RecordPermission::unrecognised:
        break;
    }
    return std::nullopt;
}

RecordPermission MicrophonePermission::fromStoredText(const std::optional<QString> &text) {
    if (!text)
        return RecordPermission::undetermined;
    if (*text == u"granted")
        return RecordPermission::granted;
    if (*text == u"denied")
        return RecordPermission::denied;
    // Unlike undetermined, this makes a request return false without prompting, and the unknown
    // text stays stored.
    return RecordPermission::unrecognised;
}

RecordPermission MicrophonePermission::recordPermission() const {
    return fromStoredText(store_.read());
}

void MicrophonePermission::setRecordPermission(RecordPermission permission) {
    store_.write(storedText(permission));
}

QCoro::Task<bool> MicrophonePermission::requestRecordPermission() {
    const RecordPermission current = recordPermission();
    if (current != RecordPermission::undetermined)
        co_return current == RecordPermission::granted;
    // Refuses without storing anything, so the question stays open.
    if (!prompt_)
        co_return false;
    if (!asking_.isValid() || asking_.isFinished()) {
        // Captures copies instead of this, so the running task never touches the members.
        asking_ = SharedTask<bool>::start(
            [prompt = prompt_, store = store_](std::stop_token) { return ask(prompt, store); });
    }
    // Waits on a local copy, since a later request may replace asking_ meanwhile.
    const SharedTask<bool> asking = asking_;
    co_return co_await asking.wait();
}

QCoro::Task<bool> MicrophonePermission::ask(std::shared_ptr<MicrophonePrompt> prompt, Store store) {
    const bool allowed = co_await prompt->askForMicrophone();
    // An answer given meanwhile on the permission page wins over the prompt's.
    if (!store.read())
        store.write(storedText(allowed ? RecordPermission::granted : RecordPermission::denied));
    co_return fromStoredText(store.read()) == RecordPermission::granted;
}

} // namespace Platform::Audio
