#include "Tarvik/XPCObserver.h"

#include "Platform/Storage/AppFiles.h"

#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QLockFile>

namespace Tarvik {

QString lockPath(const QString &file) {
    return file + QStringLiteral(".lock");
}

WatchedFile::WatchedFile(QString path, qint64 maxBytes, std::function<void(std::optional<QByteArray>)> onRead)
    : path_(std::move(path))
    , maxBytes_(maxBytes)
    , onRead_(std::move(onRead))
    , watcher_(std::make_unique<QFileSystemWatcher>()) {
    // The folder tells of a file that appears, or replaces the one watched (an atomic replace ends
    // the watch on the old file), and of the writer's lock going away.
    watcher_->addPath(QFileInfo(path_).absolutePath());
    watchFile();
    QObject::connect(watcher_.get(), &QFileSystemWatcher::fileChanged, watcher_.get(), [this] {
        watchFile();
        changed();
    });
    QObject::connect(watcher_.get(), &QFileSystemWatcher::directoryChanged, watcher_.get(),
                     [this] { folderChanged(); });
}

WatchedFile::~WatchedFile() = default;

void WatchedFile::watchFile() {
    if (!watcher_->files().contains(path_) && QFileInfo::exists(path_))
        watcher_->addPath(path_);
}

void WatchedFile::folderChanged() {
    const bool watched = watcher_->files().contains(path_);
    watchFile();
    // A file that was not watched and now is has just appeared; the lock going away lets a
    // deferred read through. Other changes of the folder (our own lock, a writer's temporary file)
    // are none of the file's.
    if ((!watched && watcher_->files().contains(path_)) || readPending_)
        changed();
}

void WatchedFile::changed() {
    QLockFile lock(lockPath(path_));
    if (!lock.tryLock(0)) {
        readPending_ = true;
        return;
    }
    readPending_ = false;
    std::optional<QByteArray> bytes;
    try {
        bytes = Platform::readPrivateFile(path_, maxBytes_);
    } catch (const Platform::FileError &) {
        // A link, anything but a plain file, a file too large or a failed read: no access.
    }
    lock.unlock();
    onRead_(std::move(bytes));
}

} // namespace Tarvik
