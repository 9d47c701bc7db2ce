#pragma once
// Loads the images of replies and the logos of plug-ins. Outside content names them, so nothing of
// the session goes with them:
// a network manager of its own, without cookies or Authorization header; http and https only (other
// schemes fail at once, without a request); redirects followed within the image's origin only; a
// byte cap, raster
// formats only (no SVG, no format the decoder guesses from bytes that claim another type), a pixel
// cap and, for a JPEG, a cap on its scans, checked before decoding; decoding on threads of its own,
// off the GUI thread and apart from the shared pool; a time-out; a few downloads at a time
// and one load per URL. A logo may also be a vector document (VectorLogo): under a smaller byte cap,
// answered with an SVG or XML type, drawn once off the GUI thread at the size it is shown at, and
// kept in memory by URL, size and pixel ratio. A memory cache, emptied by a memory warning, and a bounded
// disk cache under the user's cache folder; an image refused for what it would cost is refused again
// without a download; clear() (sign-out) empties both and forgets the refusals. The app holds one;
// the image views that QML makes load through the one their engine was given (provide). Main thread.
#include "Platform/Async/Error.h"
#include "Platform/Async/KeyedSharedTasks.h"
#include "Platform/Async/Wakeup.h"
#include "Platform/Http/Request.h"
#include "Platform/Memory/MemoryPressure.h"
#include "Platform/Reactive/Subscription.h"
#include "TVKMarkdown/Views/ImageDiskCache.h"

#include <QCache>
#include <QImage>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <deque>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QQmlEngine;

namespace TVKMarkdown {

class ImageLoadError : public Platform::Error {
public:
    enum class Kind {
        BlockedScheme,
        BlockedRedirect,
        HttpStatus,
        TooLarge,
        NotAnImage,
        TooManyPixels,
        Network,
        ExternalReference,
        TooManyScans
    };
    ImageLoadError(Kind kind, std::string message)
        : Error(std::move(message))
        , kind_(kind) {}
    Kind kind() const { return kind_; }
    QString errorDescription() const override { return QStringLiteral("Error loading image"); }

private:
    Kind kind_;
};

class ImageLoader {
public:
    struct Limits {
        qint64 maxBytes = 16 * 1024 * 1024;
        qint64 maxVectorBytes = 512 * 1024;
        qint64 maxPixels = 40'000'000; // 160 MB decoded at 4 bytes a pixel
        int maxConcurrent = 4;
        std::chrono::milliseconds timeout{30'000};
        qint64 memoryCacheBytes = 64 * 1024 * 1024;
        qint64 diskCacheBytes = 100 * 1024 * 1024;
    };

    // The disk cache lies in diskFolder (by default ImageDiskCache::defaultFolder()); a memory
    // warning empties the memory cache (the app's warnings; none by default).
    explicit ImageLoader(Limits limits, QString diskFolder = ImageDiskCache::defaultFolder(),
                         std::optional<Platform::Publisher<std::monostate>> memoryWarnings = std::nullopt);
    ImageLoader();
    ~ImageLoader();

    // The image, from the cache or loaded; ImageLoadError when it cannot be had.
    QCoro::Task<QImage> load(QUrl url);
    // A logo: a vector one drawn to fit box at devicePixelRatio, any other as load() gives it.
    QCoro::Task<QImage> loadLogo(QUrl url, QSize box, qreal devicePixelRatio);
    // Drops every cached image, in memory and on disk; loads still running finish but are not kept.
    void clear();
    qsizetype cachedCount() const { return cache_.count(); }

    // Any thread: the image that bytes from the network or the disk hold. The format must be a raster
    // one, the size within maxPixels and a JPEG's scans within what encoders write before any pixel is
    // decoded; ImageLoadError (NotAnImage, TooManyPixels, TooManyScans) otherwise.
    static QImage decode(const QByteArray &bytes, qint64 maxPixels);

    // The views that engine shows load through loader.
    static void provide(QQmlEngine &engine, std::shared_ptr<ImageLoader> loader);
    // The loader of the engine that made object; null when it was given none.
    static std::shared_ptr<ImageLoader> of(const QObject *object);

private:
    QCoro::Task<QImage> fetch(QUrl url, std::stop_token stop);
    QCoro::Task<QImage> fetchVector(QUrl url, QString key, QSize box, qreal devicePixelRatio,
                                    std::stop_token stop);
    // Waits for a download slot, then sends request.
    QCoro::Task<Platform::Http::Response> download(Platform::Http::Request request, std::stop_token stop);
    void keep(const QString &key, const QImage &image);
    QCoro::Task<void> acquireSlot();
    void releaseSlot();

    Limits limits_;
    std::shared_ptr<QNetworkAccessManager> manager_;
    // By key(): a raster image by its URL, a vector logo also by the size it was drawn at.
    Platform::KeyedSharedTasks<QString, QImage> running_;
    QCache<QString, QImage> cache_;
    // The kind of refusal of images refused for what decoding them would cost (too many pixels or
    // scans), by URL: they are not downloaded again each time they are shown. The latest ones.
    static constexpr int maxRefusedKept = 256;
    QCache<QString, ImageLoadError::Kind> refused_;
    ImageDiskCache disk_;
    Platform::Subscription memoryWarnings_;
    quint64 epoch_ = 0; // counted up by clear(): loads begun before do not fill the cache
    int active_ = 0;
    std::deque<std::shared_ptr<Platform::Wakeup>> queued_;
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};

} // namespace TVKMarkdown
