/*
 * Helpers for a voice take: they scale the input level, settle whether the microphone may be used,
 * and provide and clear the folders for recordings. The permission check reads the state, asks the
 * user if it is still open, then reads it again. Both folder functions create their directory
 * before returning it, and a failure there reaches the caller as a Platform::FileError.
 */
#include "Velisk/RecorderTools.h"

#include "Platform/Storage/AppFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <cmath>

namespace Velisk::RecorderTools {

using Platform::Audio::RecordPermission;

float normalizedPower(float decibels) {
    // NaN and plus infinity would otherwise pass into the result. Finite levels are not clamped: 0
    // dB gives 1, -20 dB gives 0.1, +20 dB gives 10.
    if (std::isinf(decibels) || std::isnan(decibels))
        return 0;
    return std::pow(10.0f, decibels / 20.0f);
}

// Both references are used after a suspension, so they must outlive the task.
QCoro::Task<bool> checkIfRecordingPermitted(Platform::Audio::MicrophonePermission &permission,
                                            const Logging::Log &log) {
    switch (permission.recordPermission()) {
    case RecordPermission::denied:
        log.debug(QStringLiteral("Recording permissions denied"));
        co_return false;
    case RecordPermission::undetermined:
        log.debug(QStringLiteral("Recording permissions undetermined"));
        co_await requestRecordingPermissions(permission, log);
        // The request returns no answer, so the permission object's new state decides.
        co_return co_await checkIfRecordingPermitted(permission, log);
    case RecordPermission::granted:
        log.debug(QStringLiteral("Recording permissions granted"));
        co_return true;
    case RecordPermission::unrecognised:
        break;
    }
    log.error(QStringLiteral("Unknown permission state. Aborting."));
    co_return false;
}

QCoro::Task<void> requestRecordingPermissions(Platform::Audio::MicrophonePermission &permission,
                                              const Logging::Log &log) {
    log.debug(QStringLiteral("Requesting recording permissions."));
    const bool granted = co_await permission.requestRecordPermission();
    log.debug(granted ? QStringLiteral("Permissions granted") : QStringLiteral("Permissions not granted."));
}

QString recordingsFolder() {
    const QString folder =
        QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/recordings");
    Platform::ensurePrivateDirectory(folder);
    return folder;
}

void emptyRecordingsFolder() {
    QString folder;
    try {
        folder = recordingsFolder();
    } catch (const Platform::FileError &) {
        return;
    }
    const QDir dir(folder);
    for (const QFileInfo &entry : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        // Links and subfolders stay; a failed removal does not stop the loop.
        if (!entry.isSymLink() && entry.isFile())
            QFile::remove(entry.filePath());
    }
}

QUrl recordingStorageURL(const std::optional<QString> &appGroup) {
    const QString folder = Platform::appGroupDirectory(appGroup) + QStringLiteral("/recordings");
    Platform::ensurePrivateDirectory(folder);
    return QUrl::fromLocalFile(folder);
}

} // namespace Velisk::RecorderTools
