/*
 * Takes one image from its URL to the screen and keeps a status that QML can follow. A new URL
 * leads to retry, which clears the picture, cancels the running load and starts a new coroutine,
 * whose generation decides whether its answer still counts. The image size notifies through the
 * status signal, so image_ is set before each status change. Painting and saving both read image_
 * and do nothing while it is null.
 */
#include "TVKMarkdown/Views/MarkdownImageView.h"

#include "TVKMarkdown/MarkdownLog.h"
#include "TVKMarkdown/Views/ImageLoader.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPointer>
#include <QStandardPaths>

namespace TVKMarkdown {

QImage imageForExport(const QImage &image, const QUrl &url) {
    // The suffix of the URL's path decides, not the image data, and a query plays no part:
    // "a.WEBP?x=1" is converted.
    if (QFileInfo(url.path()).suffix().compare(u"webp", Qt::CaseInsensitive) != 0)
        return image;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return image;
    QImage converted;
    // A failed step on the way through PNG hands back the image as it came.
    return converted.loadFromData(png, "PNG") ? converted : image;
}

MarkdownImageView::MarkdownImageView(QQuickItem *parent)
    : QQuickPaintedItem(parent)
    , picturesFolder_(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)) {}

QVariant MarkdownImageView::itemData() const {
    return QVariant::fromValue(MarkdownItem{MarkdownImage{url_, title_}});
}

void MarkdownImageView::setItemData(const QVariant &data) {
    const auto item = data.value<MarkdownItem>();
    if (const auto *image = std::get_if<MarkdownImage>(&item.value)) {
        // A changed title alone is announced but starts no load, since setUrl returns early for an
        // equal URL.
        if (image->title != title_) {
            title_ = image->title;
            emit urlChanged();
        }
        setUrl(image->url);
    }
}

void MarkdownImageView::setUrl(const QUrl &url) {
    if (url == url_)
        return;
    url_ = url;
    emit urlChanged();
    retry();
}

void MarkdownImageView::retry() {
    image_ = {};
    update();
    setStatus(url_.isEmpty() ? Status::Empty : Status::Loading);
    // Runs for an empty URL too, to stop the load of the URL before it.
    load_.cancel();
    if (!url_.isEmpty())
        load_.start([this, url = url_](std::stop_token, Platform::TaskSlot::Generation generation) {
            return load(generation, url);
        });
}

QCoro::Task<> MarkdownImageView::load(Platform::TaskSlot::Generation generation, QUrl url) {
    QPointer<MarkdownImageView> self(this);
    // This shared pointer lives in the coroutine's frame and keeps the engine's loader alive
    // across the co_await. A loader given through setLoader is not owned and must outlive the
    // load.
    const std::shared_ptr<ImageLoader> provided = loader_ ? nullptr : ImageLoader::of(this);
    ImageLoader *loader = loader_ ? loader_ : provided.get();
    QImage image;
    try {
        // Thrown inside the try, so that a missing loader ends like a failed load: logged, with
        // status Failed.
        if (!loader)
            throw std::runtime_error("no image loader");
        image = co_await loader->load(url);
    } catch (const Platform::CancelledError &) {
        // A cancelled load leaves the status and picture alone and logs nothing.
        co_return;
    } catch (const std::exception &e) {
        if (!self || !load_.isCurrent(generation))
            co_return;
        load_.finish(generation);
        markdownLog().info(QStringLiteral("image not shown: %1").arg(QString::fromUtf8(e.what())));
        setStatus(Status::Failed);
        co_return;
    }
    if (!self || !load_.isCurrent(generation))
        co_return; // the view shows another URL now
    load_.finish(generation);
    image_ = image;
    update();
    setStatus(Status::Loaded);
    emit loaded();
}

void MarkdownImageView::setStatus(Status status) {
    status_ = status;
    emit statusChanged();
}

qreal MarkdownImageView::heightFor(QSize imageSize, qreal width, qreal viewWidth) {
    if (imageSize.isEmpty())
        return 100;
    // A 100 by 1000 image at width 390 would be 3900 high; in a view 390 wide it is held to 780.
    return std::min(width * imageSize.height() / imageSize.width(), 2 * viewWidth);
}

bool MarkdownImageView::saveToPictures() {
    if (image_.isNull())
        return false;
    const QDir folder(picturesFolder_);
    const QString stem =
        QStringLiteral("Vantrel image %1").arg(QDateTime::currentDateTime().toString(u"yyyy-MM-dd hh.mm.ss"));
    QString path = folder.filePath(stem + QStringLiteral(".png"));
    // A second save within the same second finds its name taken and gets " 2" before the suffix,
    // then " 3", so no earlier picture is overwritten.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = folder.filePath(QStringLiteral("%1 %2.png").arg(stem).arg(n));
    // mkpath(".") creates the folder itself with any missing parents, and succeeds when it is
    // already there.
    if (!folder.mkpath(QStringLiteral(".")) || !imageForExport(image_, url_).save(path, "PNG")) {
        markdownLog().error(QStringLiteral("Failed to save an image to the Pictures folder."));
        notice_ = QStringLiteral("The image could not be saved.");
        emit noticeChanged();
        return false;
    }
    return true;
}

void MarkdownImageView::paint(QPainter *painter) {
    if (image_.isNull())
        return;
    // The aspect is kept and the image sits at the top left: 200 by 100 in an item of 390 by 300
    // is drawn 390 by 195, with the rest below left empty.
    const QSizeF fitted = QSizeF(image_.size()).scaled(size(), Qt::KeepAspectRatio);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(QRectF(QPointF(0, 0), fitted), image_);
}

} // namespace TVKMarkdown
