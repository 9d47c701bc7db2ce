#include "TVKMarkdown/Views/ImageDiskCache.h"

#include "Platform/Storage/AppFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>

namespace TVKMarkdown {

namespace {

// Drops the least recently used files until the folder holds at most maxBytes.
void trim(const QString &folder, qint64 maxBytes) {
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files, QDir::Time); // newest first
    qint64 total = 0;
    for (const QFileInfo &file : files) {
        total += file.size();
        if (total > maxBytes)
            QFile::remove(file.filePath());
    }
}

} // namespace

ImageDiskCache::ImageDiskCache(QString folder, qint64 maxBytes, qint64 maxImageBytes)
    : folder_(std::move(folder))
    , maxBytes_(maxBytes)
    , maxImageBytes_(maxImageBytes) {}

QString ImageDiskCache::defaultFolder() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation))
        .filePath(QStringLiteral("images"));
}

QString ImageDiskCache::pathFor(const QUrl &url) const {
    const QByteArray digest = QCryptographicHash::hash(url.toEncoded(), QCryptographicHash::Sha256);
    return QDir(folder_).filePath(QString::fromLatin1(digest.toHex()));
}

QCoro::Task<std::optional<QByteArray>> ImageDiskCache::read(QUrl url) {
    const auto files = files_; // the executor outlives this cache while the read runs
    // Made before the await: GCC 12 destroys a capturing temporary inside co_await twice.
    auto work = [path = pathFor(url), maxImageBytes = maxImageBytes_]() -> std::optional<QByteArray> {
        std::optional<QByteArray> bytes;
        try {
            bytes = Platform::readPrivateFile(path, maxImageBytes);
        } catch (const Platform::FileError &) {
            // A link, something other than a plain file, or more than an image may hold: not ours
            // to show. A download written later takes the name.
            return std::nullopt;
        }
        // Marked as just used, for trim(); the link itself if one took the file's place meanwhile.
        if (bytes)
            ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), nullptr, AT_SYMLINK_NOFOLLOW);
        return bytes;
    };
    co_return co_await files->run(std::move(work));
}

void ImageDiskCache::write(const QUrl &url, QByteArray bytes) {
    files_->post([folder = folder_, path = pathFor(url), bytes = std::move(bytes), maxBytes = maxBytes_,
                  maxImageBytes = maxImageBytes_] {
        if (bytes.size() > std::min(maxBytes, maxImageBytes))
            return;
        // A cache: an image that cannot be kept is downloaded again next time.
        try {
            Platform::ensurePrivateDirectory(folder);
            Platform::writeFileAtomically(path, bytes);
        } catch (const Platform::FileError &) {
            return;
        }
        trim(folder, maxBytes);
    });
}

void ImageDiskCache::clear() {
    files_->post([folder = folder_] { QDir(folder).removeRecursively(); });
}

} // namespace TVKMarkdown
