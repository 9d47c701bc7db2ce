#pragma once
// The sound inputs Qt Multimedia sees, for the tests that record for real. The question connects the
// process to the sound server, whose client must not be torn down at exit (see ProcessEnd.h): the
// process is marked first, so a test that then skips or fails ends as safely as one that recorded.
#include "Platform/Audio/QtAudioRecorder.h"
#include "Platform/Process/ProcessEnd.h"

#include <QAudioDevice>
#include <QList>
#include <QMediaDevices>

namespace TestSupport {

// Selects the recorder's backend, so before the first multimedia object of the process.
inline QList<QAudioDevice> soundInputs() {
    Platform::Audio::QtAudioRecorder::selectBackend();
    Platform::skipLibraryTeardownAtExit();
    return QMediaDevices::audioInputs();
}

} // namespace TestSupport
