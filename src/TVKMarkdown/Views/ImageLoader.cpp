#include "TVKMarkdown/Views/ImageLoader.h"

#include "Platform/Async/Worker.h"
#include "Platform/Http/Transfer.h"
#include "TVKMarkdown/Views/JpegScans.h"
#include "TVKMarkdown/Views/VectorLogo.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QPointer>
#include <QQmlEngine>
#include <QThreadPool>
#include <QtEndian>

namespace TVKMarkdown {

namespace {

// Keeps no cookie and sends none: an image host learns nothing of other hosts' sessions.
class NoCookies final : public QNetworkCookieJar {
public:
    QList<QNetworkCookie> cookiesForUrl(const QUrl &) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie> &, const QUrl &) override { return false; }
};

bool isWebScheme(const QUrl &url) {
    const QString scheme = url.scheme().toLower();
    return (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

QByteArray header(const Platform::Http::HeaderList &headers, QByteArrayView name) {
    for (const auto &[key, value] : headers)
        if (QByteArrayView(key).compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

QString rasterKey(const QUrl &url) {
    return url.toString(QUrl::FullyEncoded);
}

// Never equal to a raster key, which is a URL and has no space.
QString vectorKey(const QUrl &url, QSize box, qreal devicePixelRatio) {
    return QStringLiteral("vector %1x%2@%3 %4")
        .arg(box.width())
        .arg(box.height())
        .arg(devicePixelRatio)
        .arg(rasterKey(url));
}

const QList<QByteArray> kRasterFormats{"png", "jpeg", "jpg", "gif", "webp", "bmp"};

// Encoders write about ten scans (libjpeg's progressive script: ten, six in grey). The decoder passes
// over the whole image once per scan, so a body of scan headers, ten bytes each, costs minutes; at
// this many, the largest image that decodes takes under a second more than with its own ten.
constexpr int maxJpegScans = 100;

// Images decode on threads of their own: a picture that takes long to decode makes other pictures
// wait, never the shared pool's work (Markdown, the service's answers). Two threads, as images come
// a few at a time. Gone with the application object, as Qt's own pool is: threads that outlive it
// keep the fonts a logo's text was drawn with. Main thread.
QThreadPool *decoders() {
    static QPointer<QThreadPool> pool;
    if (!pool) {
        pool = new QThreadPool(QCoreApplication::instance());
        pool->setMaxThreadCount(2);
    }
    return pool;
}

// The size of the image the decoder will allocate for the first frame; invalid when the reader cannot
// tell. Qt's GIF reader reports the first frame's extent in place of a logical screen (the header's
// bytes 6..9, little-endian) over ten times larger, while its decoder draws the frame on the whole
// screen up to a far larger ratio: in each direction the larger of the two bounds what it allocates.
QSize decodedSize(QImageReader &reader, const QByteArray &format, const QByteArray &bytes) {
    const QSize size = reader.size();
    if (format != "gif" || !size.isValid() || bytes.size() < 10)
        return size;
    const QSize screen(qFromLittleEndian<quint16>(bytes.constData() + 6),
                       qFromLittleEndian<quint16>(bytes.constData() + 8));
    return size.expandedTo(screen);
}

} // namespace

QImage ImageLoader::decode(const QByteArray &bytes, qint64 maxPixels) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QByteArray format = reader.format().toLower();
    if (!kRasterFormats.contains(format))
        throw ImageLoadError(ImageLoadError::Kind::NotAnImage, "not a raster image");
    const QSize size = decodedSize(reader, format, bytes);
    if (!size.isValid() || qint64(size.width()) * size.height() > maxPixels)
        throw ImageLoadError(ImageLoadError::Kind::TooManyPixels, "image dimensions over the cap");
    if ((format == "jpeg" || format == "jpg") && JpegScans::count(bytes, maxJpegScans) > maxJpegScans)
        throw ImageLoadError(ImageLoadError::Kind::TooManyScans, "progressive image of too many scans");
    QImage image = reader.read();
    if (image.isNull())
        throw ImageLoadError(ImageLoadError::Kind::NotAnImage, "image does not decode");
    return image;
}

ImageLoader::ImageLoader(Limits limits, QString diskFolder,
                         std::optional<Platform::Publisher<std::monostate>> memoryWarnings)
    : limits_(limits)
    , manager_(std::make_shared<QNetworkAccessManager>())
    , disk_(std::move(diskFolder), limits.diskCacheBytes, limits.maxBytes) {
    manager_->setCookieJar(new NoCookies);
    cache_.setMaxCost(limits_.memoryCacheBytes);
    refused_.setMaxCost(maxRefusedKept);
    // The decoded images are what memory holds; the disk keeps them for the next load.
    if (memoryWarnings)
        memoryWarnings_ = memoryWarnings->subscribe(std::weak_ptr<void>(lifetime_),
                                                    [this](const std::monostate &) { cache_.clear(); });
}

ImageLoader::ImageLoader()
    : ImageLoader(Limits{}) {}

ImageLoader::~ImageLoader() {
    running_.cancelAll();
}

namespace {
// The engine's dynamic property that holds its loader.
constexpr const char *providedLoader = "tvkImageLoader";
} // namespace

void ImageLoader::provide(QQmlEngine &engine, std::shared_ptr<ImageLoader> loader) {
    engine.setProperty(providedLoader, QVariant::fromValue(std::move(loader)));
}

std::shared_ptr<ImageLoader> ImageLoader::of(const QObject *object) {
    const QQmlEngine *engine = qmlEngine(object);
    return engine ? engine->property(providedLoader).value<std::shared_ptr<ImageLoader>>() : nullptr;
}

void ImageLoader::clear() {
    cache_.clear();
    refused_.clear();
    disk_.clear();
    ++epoch_;
}

QCoro::Task<QImage> ImageLoader::load(QUrl url) {
    if (!isWebScheme(url))
        throw ImageLoadError(ImageLoadError::Kind::BlockedScheme, "image scheme not allowed");
    const QString key = rasterKey(url);
    if (const QImage *cached = cache_.object(key))
        co_return *cached;
    if (const ImageLoadError::Kind *kind = refused_.object(key))
        throw ImageLoadError(*kind, "image refused before for what it would cost");
    auto task = running_.join(key, [this, url](std::stop_token stop) { return fetch(url, std::move(stop)); });
    co_return co_await task.wait();
}

QCoro::Task<QImage> ImageLoader::loadLogo(QUrl url, QSize box, qreal devicePixelRatio) {
    if (!VectorLogo::isVectorLogo(url)) {
        co_return co_await load(std::move(url));
    }
    if (!isWebScheme(url))
        throw ImageLoadError(ImageLoadError::Kind::BlockedScheme, "image scheme not allowed");
    if (box.isEmpty() || devicePixelRatio <= 0)
        throw ImageLoadError(ImageLoadError::Kind::NotAnImage, "no size to draw a vector logo at");
    const QString key = vectorKey(url, box, devicePixelRatio);
    if (const QImage *cached = cache_.object(key))
        co_return *cached;
    auto task = running_.join(key, [this, url, key, box, devicePixelRatio](std::stop_token stop) {
        return fetchVector(url, key, box, devicePixelRatio, std::move(stop));
    });
    co_return co_await task.wait();
}

void ImageLoader::keep(const QString &key, const QImage &image) {
    cache_.insert(key, new QImage(image), std::max<qint64>(1, image.sizeInBytes()));
}

QCoro::Task<void> ImageLoader::acquireSlot() {
    if (active_ < limits_.maxConcurrent) {
        ++active_;
        co_return;
    }
    auto wakeup = Platform::Wakeup::make();
    queued_.push_back(wakeup);
    co_await wakeup->wait();
    // The slot passed straight to this load (releaseSlot kept it taken).
}

void ImageLoader::releaseSlot() {
    if (queued_.empty()) {
        --active_;
        return;
    }
    auto next = queued_.front();
    queued_.pop_front();
    next->wake();
}

QCoro::Task<QImage> ImageLoader::fetch(QUrl url, std::stop_token stop) {
    const std::weak_ptr<int> alive = lifetime_;
    const quint64 epoch = epoch_;
    if (std::optional<QByteArray> kept = co_await disk_.read(url)) {
        if (alive.expired())
            throw Platform::CancelledError();
        // Made before the await: GCC 12 destroys a capturing temporary inside co_await twice.
        auto work = [bytes = std::move(*kept), maxPixels = limits_.maxPixels] {
            return ImageLoader::decode(bytes, maxPixels);
        };
        try {
            QImage image = co_await Platform::onPool(decoders(), std::move(work));
            if (alive.expired())
                throw Platform::CancelledError();
            if (epoch == epoch_)
                keep(rasterKey(url), image);
            co_return image;
        } catch (const ImageLoadError &) {
            // A kept file that no longer decodes is loaded again below.
        }
    }
    if (alive.expired())
        throw Platform::CancelledError();
    Platform::Http::Request request;
    request.headers = {{"Accept", "image/png,image/jpeg,image/gif,image/webp,image/bmp"}};
    request.maxBodyBytes = limits_.maxBytes;
    request.url = url;
    Platform::Http::Response response = co_await download(std::move(request), stop);
    if (alive.expired())
        throw Platform::CancelledError();
    if (response.statusCode != 200)
        throw ImageLoadError(ImageLoadError::Kind::HttpStatus,
                             "image answered with status " + std::to_string(response.statusCode.value_or(0)));
    const QByteArray type = header(response.headers, "Content-Type").toLower();
    if (!type.startsWith("image/") || type.startsWith("image/svg"))
        throw ImageLoadError(ImageLoadError::Kind::NotAnImage, "answer is not a raster image");
    // Made before the await: GCC 12 destroys a capturing temporary inside co_await twice.
    auto work = [bytes = response.body, maxPixels = limits_.maxPixels] {
        return ImageLoader::decode(bytes, maxPixels);
    };
    QImage image;
    try {
        image = co_await Platform::onPool(decoders(), std::move(work));
    } catch (const ImageLoadError &e) {
        // The host would send the same bytes the next time the image is shown.
        const bool forItsCost =
            e.kind() == ImageLoadError::Kind::TooManyPixels || e.kind() == ImageLoadError::Kind::TooManyScans;
        if (forItsCost && !alive.expired() && epoch == epoch_)
            refused_.insert(rasterKey(url), new ImageLoadError::Kind(e.kind()));
        throw;
    }
    if (alive.expired())
        throw Platform::CancelledError();
    if (epoch == epoch_) {
        keep(rasterKey(url), image);
        disk_.write(url, std::move(response.body));
    }
    co_return image;
}

QCoro::Task<QImage> ImageLoader::fetchVector(QUrl url, QString key, QSize box, qreal devicePixelRatio,
                                             std::stop_token stop) {
    const std::weak_ptr<int> alive = lifetime_;
    const quint64 epoch = epoch_;
    Platform::Http::Request request;
    request.headers = {{"Accept", "image/svg+xml"}};
    request.maxBodyBytes = limits_.maxVectorBytes;
    request.url = url;
    Platform::Http::Response response = co_await download(std::move(request), stop);
    if (alive.expired())
        throw Platform::CancelledError();
    if (!response.statusCode || *response.statusCode < 200 || *response.statusCode > 299)
        throw ImageLoadError(ImageLoadError::Kind::HttpStatus,
                             "logo answered with status " + std::to_string(response.statusCode.value_or(0)));
    if (!VectorLogo::isVectorType(header(response.headers, "Content-Type")))
        throw ImageLoadError(ImageLoadError::Kind::NotAnImage, "answer is not a vector logo");
    // Made before the await: GCC 12 destroys a capturing temporary inside co_await twice.
    auto work = [bytes = std::move(response.body), box, devicePixelRatio] {
        return VectorLogo::rasterise(bytes, box, devicePixelRatio);
    };
    QImage image = co_await Platform::onPool(decoders(), std::move(work));
    if (alive.expired())
        throw Platform::CancelledError();
    if (epoch == epoch_)
        keep(key, image);
    co_return image;
}

QCoro::Task<Platform::Http::Response> ImageLoader::download(Platform::Http::Request request,
                                                            std::stop_token stop) {
    const std::weak_ptr<int> alive = lifetime_;
    co_await acquireSlot();
    if (alive.expired())
        throw Platform::CancelledError();
    struct SlotGuard {
        ImageLoader *loader;
        std::weak_ptr<int> alive;
        ~SlotGuard() {
            if (!alive.expired())
                loader->releaseSlot();
        }
    } slot{this, alive};

    request.deadline = limits_.timeout;
    request.idleTimeout = limits_.timeout;
    // Redirects within the image's origin only: one elsewhere (another host, or http after https)
    // fails the load.
    request.redirects = Platform::Http::Redirects::sameOrigin;
    try {
        co_return co_await Platform::Http::send(manager_, std::move(request), stop);
    } catch (const Platform::Http::TransportError &e) {
        using Transport = Platform::Http::TransportError::Kind;
        throw ImageLoadError(e.kind() == Transport::bodyTooLarge ? ImageLoadError::Kind::TooLarge
                             : e.kind() == Transport::redirected ? ImageLoadError::Kind::BlockedRedirect
                                                                 : ImageLoadError::Kind::Network,
                             e.what());
    }
}

} // namespace TVKMarkdown
