#include "TVKMarkdown/Views/ImageDiskCache.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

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

ImageDiskCache::ImageDiskCache(QString folder, qint64 maxBytes)
    : folder_(std::move(folder))
    , maxBytes_(maxBytes) {}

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
    auto work = [path = pathFor(url)]() -> std::optional<QByteArray> {
        QFile file(path);
        if (!file.open(QIODevice::ReadWrite))
            return std::nullopt;
        file.setFileTime(QDateTime::currentDateTimeUtc(), QFileDevice::FileModificationTime);
        return file.readAll();
    };
    co_return co_await files->run(std::move(work));
}

void ImageDiskCache::write(const QUrl &url, QByteArray bytes) {
    files_->post([folder = folder_, path = pathFor(url), bytes = std::move(bytes), maxBytes = maxBytes_] {
        if (bytes.size() > maxBytes || !QDir(folder).mkpath(QStringLiteral(".")))
            return;
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
            return;
        trim(folder, maxBytes);
    });
}

void ImageDiskCache::clear() {
    files_->post([folder = folder_] { QDir(folder).removeRecursively(); });
}

} // namespace TVKMarkdown
