#pragma once
// The app's own folders and the one way app files are written: atomically (write to a temporary
// file, then rename over the old one) and readable by the owner only. QSaveFile alone would create
// new files 0644.
#include "Platform/Async/Error.h"

#include <QByteArray>
#include <QString>

namespace Platform {

class FileError : public Error {
public:
    using Error::Error;
};

// The application's data folder (created 0700 on first use).
QString appDataDirectory();

// Creates directory (and its parents) with owner-only access; throws FileError when it cannot.
void ensurePrivateDirectory(const QString &directory);

// Replaces path with bytes atomically, 0600. Throws FileError; the old file stays as it was.
void writeFileAtomically(const QString &path, const QByteArray &bytes);

// Moves a damaged file aside (to "<path>.corrupt-<UTC time>") so that its content is kept for
// inspection and a fresh file can take its place. Returns the new path, empty when it failed.
QString moveAside(const QString &path);

} // namespace Platform
