#include "Platform/Storage/AppFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace Platform {

QString appDataDirectory() {
    const QString directory = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    ensurePrivateDirectory(directory);
    return directory;
}

void ensurePrivateDirectory(const QString &directory) {
    QDir dir(directory);
    if (!dir.exists() && !QDir().mkpath(directory))
        throw FileError("cannot create folder " + directory.toStdString());
    if (!QFile::setPermissions(directory, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        throw FileError("cannot restrict access to folder " + directory.toStdString());
}

void writeFileAtomically(const QString &path, const QByteArray &bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw FileError("cannot open " + path.toStdString() + " for writing: " + file.errorString().toStdString());
    if (!file.setPermissions(QFile::ReadOwner | QFile::WriteOwner)) {
        file.cancelWriting();
        throw FileError("cannot restrict access to " + path.toStdString());
    }
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw FileError("cannot write " + path.toStdString() + ": " + file.errorString().toStdString());
}

QString moveAside(const QString &path) {
    const QString target =
        path + ".corrupt-" + QDateTime::currentDateTimeUtc().toString("yyyyMMdd'T'HHmmsszzz'Z'");
    return QFile::rename(path, target) ? target : QString();
}

} // namespace Platform
