#pragma once
// The app's own microphone question and microphone page. The desktop has neither a permission for the
// microphone nor a settings page of the app, so the window asks in a dialog the first time a dictation
// needs the microphone, and the page, opened from the voice panel's "Open Settings", shows the stored
// answer and changes it. This object holds what the window's two dialogs show; the answer itself is
// the preferences' one line, which the microphone permission reads. Main thread.
#include "Platform/Async/Wakeup.h"
#include "Platform/Audio/MicrophonePermission.h"
#include "Platform/Container/Container.h"
#include "Platform/Reactive/Subscription.h"
#include "Settings/SettingsManager.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace Vantrel {

class MicrophoneAccess final : public QObject, public Platform::Audio::MicrophonePrompt {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the app")
    // The question is waiting for the user.
    Q_PROPERTY(bool asking READ asking NOTIFY askingChanged)
    Q_PROPERTY(bool pageOpen READ pageOpen NOTIFY pageOpenChanged)
    // The stored answer allows recording.
    Q_PROPERTY(bool allowed READ allowed NOTIFY allowedChanged)

public:
    explicit MicrophoneAccess(std::shared_ptr<Settings::SettingsManager> settings, QObject *parent = nullptr);

    // The page's link inside the app, which a banner carries where a phone would link to the
    // system's settings page of the app. Only the banner card follows it: the app does not answer it
    // when another process hands it over.
    static const QUrl &pageLink();

    // Ends once answer() is called. One question at a time: the permission shares the open one.
    QCoro::Task<bool> askForMicrophone() override;
    bool asking() const { return question_ != nullptr; }
    Q_INVOKABLE void answer(bool allow);

    bool pageOpen() const { return pageOpen_; }
    Q_INVOKABLE void openPage();
    Q_INVOKABLE void closePage();
    bool allowed() const;
    // The page's change of the stored answer.
    Q_INVOKABLE void setAllowed(bool allow);

signals:
    void askingChanged();
    void pageOpenChanged();
    void allowedChanged();

private:
    std::shared_ptr<Settings::SettingsManager> settings_;
    Platform::Subscription settingsChanges_;
    // The open question's; the waiting coroutine holds its own.
    struct Question {
        std::shared_ptr<Platform::Wakeup> answered = Platform::Wakeup::make();
        bool allow = false;
    };
    std::shared_ptr<Question> question_;
    bool pageOpen_ = false;
};

inline constexpr Platform::Key<MicrophoneAccess> microphoneAccessKey{"microphoneAccess"};

} // namespace Vantrel
