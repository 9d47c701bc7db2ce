/*
 * Parks the caller of askForMicrophone on a shared question until answer wakes it, and keeps the
 * lasting permission as text in the settings. allowedChanged comes from the settings' publisher
 * rather than from setAllowed, so a change made elsewhere reaches the page too.
 */
#include "Vantrel/UI/Voice/MicrophoneAccess.h"

namespace Vantrel {

using Platform::Audio::MicrophonePermission;
using Platform::Audio::RecordPermission;

MicrophoneAccess::MicrophoneAccess(std::shared_ptr<Settings::SettingsManager> settings, QObject *parent)
    : QObject(parent)
    , settings_(std::move(settings)) {
    // The answer changes by the question, by the page, or on a sign-out.
    settingsChanges_ = settings_->changePublisher().subscribe(
        this, [this](const std::monostate &) { emit allowedChanged(); });
}

QCoro::Task<bool> MicrophoneAccess::askForMicrophone() {
    // Held here as well as in question_, because answer() empties the member before this coroutine
    // reads allow.
    const auto question = std::make_shared<Question>();
    question_ = question;
    emit askingChanged();
    co_await question->answered->wait();
    co_return question->allow;
}

void MicrophoneAccess::answer(bool allow) {
    if (!question_)
        return;
    // The reply is written before the wake, as the waiter reads it on resuming. question_ is
    // emptied before wake() runs, so asking() is already false for whatever the wake resumes.
    question_->allow = allow;
    std::exchange(question_, nullptr)->answered->wake();
    emit askingChanged();
}

const QUrl &MicrophoneAccess::pageLink() {
    static const QUrl link(QStringLiteral("vantrel://settings/microphone"));
    return link;
}

void MicrophoneAccess::openPage() {
    if (pageOpen_)
        return;
    pageOpen_ = true;
    emit pageOpenChanged();
}

void MicrophoneAccess::closePage() {
    if (!pageOpen_)
        return;
    pageOpen_ = false;
    emit pageOpenChanged();
}

bool MicrophoneAccess::allowed() const {
    return MicrophonePermission::fromStoredText(settings_->microphonePermission()) ==
           RecordPermission::granted;
}

void MicrophoneAccess::setAllowed(bool allow) {
    settings_->setMicrophonePermission(
        MicrophonePermission::storedText(allow ? RecordPermission::granted : RecordPermission::denied));
}

} // namespace Vantrel
