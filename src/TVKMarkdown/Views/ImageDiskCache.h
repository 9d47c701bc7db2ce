#pragma once
// The images of replies on disk, so a reply shown again needs no download. Each image is kept as the
// bytes that came (checked and decoded again when read), in a file whose name is the SHA-256 of the
// URL: nothing of the URL becomes a path. Private like every file of the app (folder 0700, files
// 0600, written whole or not at all); a read takes only a plain file of at most maxImageBytes, never
// one through a link. At most maxBytes in all; a write over that drops the least recently used
// files. The file work runs on one thread of its own, in the order it was asked for, so a read after
// clear() finds nothing and a write never lands after a later clear. Main thread.
#include "Platform/Async/Worker.h"

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace TVKMarkdown {

class ImageDiskCache {
public:
    // maxImageBytes: the most one image may hold, as the loader caps its downloads.
    ImageDiskCache(QString folder, qint64 maxBytes, qint64 maxImageBytes);

    // The "images" folder in the user's cache folder.
    static QString defaultFolder();

    // The bytes kept for url, marked as just used; nothing when none are kept.
    QCoro::Task<std::optional<QByteArray>> read(QUrl url);
    void write(const QUrl &url, QByteArray bytes);
    // Removes every kept image.
    void clear();

private:
    QString pathFor(const QUrl &url) const;

    QString folder_;
    qint64 maxBytes_;
    qint64 maxImageBytes_;
    std::shared_ptr<Platform::SerialExecutor> files_ = std::make_shared<Platform::SerialExecutor>();
};

} // namespace TVKMarkdown
