#pragma once
// The app's own folders and the one way app files are read and written: written atomically (to a
// temporary file, then renamed over the old one once every byte is on the disk) and readable by the
// owner only. Links are never followed: whatever a link at an app path points to
// lies outside the app's folder and is none of its business, so it is neither read, replaced,
// emptied nor given other permissions. The app's folders inside the app data folder are usable only
// as far as that folder is: a link, a file or an unreadable folder in its place fails them all.
#include "Platform/Async/Error.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace Platform {

class FileError : public Error {
public:
    using Error::Error;
};

// Something other than a folder (a file, a link) stands where an app folder belongs.
class NotAFolderError : public FileError {
public:
    explicit NotAFolderError(const QString &path);
};

// A file holds more than its kind of file ever does: it counts as damaged, never as read.
class FileTooLargeError : public FileError {
public:
    FileTooLargeError(const QString &path, qint64 cap);
};

// The most bytes each kind of file that the app reads whole may hold. Each is far above what the
// app writes, and low enough that reading one costs no noticeable time or memory.
namespace FileCap {
// A suite of settings: switches, ids and short lists, a few KiB.
inline constexpr qint64 settingsSuite = 1024 * 1024;
// One cached conversation: as much as the backend sends for one (64 MiB), pretty-printed, with the
// replies added since.
inline constexpr qint64 conversation = 128 * 1024 * 1024;
// A crash report: the signal, the time and a few small JSON objects of context.
inline constexpr qint64 crashReport = 64 * 1024;
// A shared screenshot, which the app wrote a moment before as a PNG of one conversation.
inline constexpr qint64 shareImage = 256 * 1024 * 1024;
// A voice recording, uploaded whole: AAC at 16 kHz mono takes well under 1 MiB a minute.
inline constexpr qint64 recording = 256 * 1024 * 1024;
} // namespace FileCap

// Where the application's data folder belongs; ensurePrivateDirectory makes it (0700).
QString appDataDirectory();

// The folder shared with the other processes of an app group: the group's folder inside the app
// data folder, or the app data folder itself without a group. Nothing is made here. Throws
// FileError for a group id that is not one plain folder name.
QString appGroupDirectory(const std::optional<QString> &appGroup);

// Creates directory (and its parents) if needed and gives it owner-only access. Throws
// NotAFolderError when a file or a link stands at its path, FileError when it cannot be made or
// opened. Inside the app data folder, the same holds for every folder from that one down.
void ensurePrivateDirectory(const QString &directory);

// The content of the file at path; nothing when there is none. Throws FileTooLargeError when it
// holds more than maxBytes (nothing beyond that is read), FileError when something stands there that
// cannot be read: a link, anything but a plain file, or a failed read.
std::optional<QByteArray> readPrivateFile(const QString &path, qint64 maxBytes);

// Replaces path with bytes atomically, 0600: path holds either its old content or all of bytes,
// never a part (a full disk fails the write). Throws FileError, also for a link or anything but a
// plain file at path; the old file stays as it was, and no temporary file is left beside it.
void writeFileAtomically(const QString &path, const QByteArray &bytes);

// Moves a damaged file aside (to "<path>.corrupt-<UTC time>") so that its content is kept for
// inspection and a fresh file can take its place. Returns the new path, empty when it failed.
QString moveAside(const QString &path);
// The path a file had before moveAside gave it path; empty for a path moveAside did not give.
QString movedAsideFrom(const QString &path);

} // namespace Platform
