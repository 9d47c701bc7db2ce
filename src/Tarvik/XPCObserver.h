#pragma once
// Follows a file that another process replaces now and then, and publishes its decoded content.
// The file is read only when it changes (a file already there at the start is not read): each
// change that finds the file readable grants access and publishes what it decodes to (nothing for
// content that does not decode); a change that finds no readable file (none, a link, too large)
// withdraws access and keeps the last item. Reads hold the file's lock (lockPath), which the
// writer holds while it replaces the file; a change seen while the writer holds it is read once the
// writer lets go. Main thread.
#include "Platform/Reactive/Published.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QFileSystemWatcher;

namespace Tarvik {

// The lock file beside a handed-over file ("<file>.lock"), which its writer and its reader hold.
QString lockPath(const QString &file);

// The part that does not depend on the item: the watch on the file and its folder, and the locked,
// bounded read. onRead gets the bytes, or nothing when the file could not be read.
class WatchedFile {
public:
    WatchedFile(QString path, qint64 maxBytes, std::function<void(std::optional<QByteArray>)> onRead);
    ~WatchedFile();
    WatchedFile(const WatchedFile &) = delete;
    WatchedFile &operator=(const WatchedFile &) = delete;

    const QString &path() const { return path_; }
    // Reads the file now, as a change does.
    void changed();

private:
    void folderChanged();
    void watchFile();

    QString path_;
    qint64 maxBytes_;
    std::function<void(std::optional<QByteArray>)> onRead_;
    std::unique_ptr<QFileSystemWatcher> watcher_;
    // A change came while the writer held the lock.
    bool readPending_ = false;
};

template <typename Item>
class XPCObserver {
public:
    using Decode = std::function<std::optional<Item>(const QByteArray &)>;

    XPCObserver(QString itemPath, Decode decode, qint64 maxBytes)
        : file_(std::move(itemPath), maxBytes,
                [this](std::optional<QByteArray> bytes) { read(std::move(bytes)); })
        , decode_(std::move(decode)) {}

    const QString &presentedItemPath() const { return file_.path(); }
    // The last decoded content; none before the first change and after content that did not decode.
    const Platform::Published<std::optional<Item>> &item() const { return item_; }
    // Whether the last change found the file readable.
    const Platform::Published<bool> &isOpenAccessGranted() const { return isOpenAccessGranted_; }

    // A change of the file (the watch calls it; a consumer may too).
    void presentedItemDidChange() { file_.changed(); }

private:
    void read(std::optional<QByteArray> bytes) {
        if (!bytes) {
            isOpenAccessGranted_.set(false);
            return;
        }
        isOpenAccessGranted_.set(true);
        item_.set(decode_(*bytes));
    }

    Platform::Published<std::optional<Item>> item_{std::nullopt};
    Platform::Published<bool> isOpenAccessGranted_{false};
    WatchedFile file_;
    Decode decode_;
};

} // namespace Tarvik
