#pragma once
// Voice panels for the scenes, each brought into one state over a recorder, a backend and a
// connectivity the fixture scripts: listening, converting, a failed upload, a recording too short,
// no microphone access, no connection, and the error-only panel with its alert up; and the app's
// microphone page. QML reads it as the singleton VoiceScenes.
#include "Vantrel/UI/Voice/VeliskViewModel.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <vector>

namespace TestSupport {
struct VoicePanelWorld;
}

class VoiceScenes : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    VoiceScenes();
    ~VoiceScenes() override;
    // state: "listening", "transcribing", "retryableError", "error", "settingsError", "noInternet",
    // or "errorAlert" (error-only, offline, the alert up).
    Q_INVOKABLE Vantrel::VeliskViewModel *panel(const QString &state);
    // The microphone question's and page's model beside a panel made here, its page open.
    Q_INVOKABLE Vantrel::MicrophoneAccess *microphonePage(Vantrel::VeliskViewModel *panel);

private:
    std::vector<std::unique_ptr<TestSupport::VoicePanelWorld>> worlds_;
};
