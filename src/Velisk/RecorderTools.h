#pragma once
// Helpers of the recorder: the level as an amplitude, the microphone permission with its log lines,
// and the folders recordings go to.
#include "Logging/Log.h"
#include "Platform/Audio/MicrophonePermission.h"

#include <QString>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <optional>

namespace Velisk::RecorderTools {

// 10^(decibels / 20), unclamped; 0 for an infinite or not-a-number level.
float normalizedPower(float decibels);

// Whether the app may record, asking the user first while the question is open.
QCoro::Task<bool> checkIfRecordingPermitted(Platform::Audio::MicrophonePermission &permission,
                                            const Logging::Log &log);
// Asks the user and waits for the answer, which the caller then reads from the permission.
QCoro::Task<void> requestRecordingPermissions(Platform::Audio::MicrophonePermission &permission,
                                              const Logging::Log &log);

// The folder takes are recorded to: "recordings" in the user's cache folder, made if needed, owner
// only. Throws Platform::NotAFolderError when a file or a link stands there, Platform::FileError
// when it cannot be made.
QString recordingsFolder();
// Deletes every take left in the recordings folder (at start-up: no request outlives the process).
// Leaves anything that is not a plain file; nothing when the folder cannot be used.
void emptyRecordingsFolder();

// A private "recordings" folder for an app group (inside that group's folder of the app data
// folder), or in the app data folder without one. Throws Platform::FileError for a group id that is
// not one plain folder name, and as recordingsFolder() when the folder cannot be made.
QUrl recordingStorageURL(const std::optional<QString> &appGroup);

} // namespace Velisk::RecorderTools
