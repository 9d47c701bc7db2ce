#include "Vantrel/UI/MessageRows/RemoteIconView.h"

#include "Logging/Log.h"
#include "TVKMarkdown/Views/ImageLoader.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPointer>
#include <QQuickWindow>

namespace Vantrel {

RemoteIconView::RemoteIconView(QQuickItem *parent)
    : QQuickPaintedItem(parent) {}

void RemoteIconView::setUrl(const QUrl &url) {
    if (url == url_)
        return;
    url_ = url;
    emit urlChanged();
    startLoad();
}

void RemoteIconView::setLogoSize(int size) {
    if (size == logoSize_)
        return;
    logoSize_ = size;
    emit logoSizeChanged();
    startLoad();
}

void RemoteIconView::componentComplete() {
    QQuickPaintedItem::componentComplete();
    startLoad();
}

void RemoteIconView::startLoad() {
    load_.cancel();
    setImage({});
    // QML sets the properties one by one: the load waits for all of them.
    if (!isComponentComplete())
        return;
    setStatus(url_.isEmpty() ? Status::Empty : Status::Loading);
    if (url_.isEmpty())
        return;
    const qreal pixelRatio = window() ? window()->effectiveDevicePixelRatio() : qApp->devicePixelRatio();
    load_.start([this, url = url_, size = logoSize_, pixelRatio](std::stop_token,
                                                                 Platform::TaskSlot::Generation generation) {
        return load(generation, url, size, pixelRatio);
    });
}

QCoro::Task<> RemoteIconView::load(Platform::TaskSlot::Generation generation, QUrl url, int logoSize,
                                   qreal pixelRatio) {
    QPointer<RemoteIconView> self(this);
    const std::shared_ptr<TVKMarkdown::ImageLoader> provided =
        loader_ ? nullptr : TVKMarkdown::ImageLoader::of(this);
    TVKMarkdown::ImageLoader *loader = loader_ ? loader_ : provided.get();
    QImage image;
    try {
        if (!loader)
            throw std::runtime_error("no image loader");
        // Not one conditional expression: g++ 12 runs both awaits of one.
        if (logoSize > 0)
            image = co_await loader->loadLogo(url, QSize(logoSize, logoSize), pixelRatio);
        else
            image = co_await loader->load(url);
    } catch (const Platform::CancelledError &) {
        co_return;
    } catch (const std::exception &e) {
        // The header keeps its coloured background; a logo shows its placeholder.
        Logging::Log::main().info(
            QStringLiteral("Remote picture not shown: %1").arg(QString::fromUtf8(e.what())));
        if (self && load_.isCurrent(generation)) {
            load_.finish(generation);
            setStatus(Status::Failed);
        }
        co_return;
    }
    if (!self || !load_.isCurrent(generation))
        co_return;
    load_.finish(generation);
    setImage(std::move(image));
    setStatus(Status::Loaded);
}

void RemoteIconView::setStatus(Status status) {
    if (status == status_)
        return;
    status_ = status;
    emit statusChanged();
}

void RemoteIconView::setImage(QImage image) {
    const bool wasLoaded = isLoaded();
    image_ = std::move(image);
    update();
    if (wasLoaded != isLoaded())
        emit loadedChanged();
}

void RemoteIconView::setCornerRadius(qreal radius) {
    if (qFuzzyCompare(radius, cornerRadius_))
        return;
    cornerRadius_ = radius;
    emit cornerRadiusChanged();
    update();
}

void RemoteIconView::paint(QPainter *painter) {
    if (image_.isNull() || width() <= 0 || height() <= 0)
        return;
    if (cornerRadius_ <= 0) {
        drawPicture(painter);
        return;
    }
    // The item paints on its own transparent texture: the rounded shape goes first, drawn smooth (a
    // clip path would cut hard edges), and the picture only where it covers.
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(Qt::black);
    painter->drawRoundedRect(QRectF(QPointF(), size()), cornerRadius_, cornerRadius_);
    painter->setCompositionMode(QPainter::CompositionMode_SourceIn);
    drawPicture(painter);
}

void RemoteIconView::drawPicture(QPainter *painter) const {
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    if (logoSize_ > 0) {
        // A logo is shown whole, centred in the item.
        const QSizeF fitted =
            (QSizeF(image_.size()) / image_.devicePixelRatio()).scaled(size(), Qt::KeepAspectRatio);
        const QRectF target(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2),
                            fitted);
        painter->drawImage(target, image_);
        return;
    }
    // Fill the item, cropping the middle of the picture to keep its aspect.
    const QSizeF source = QSizeF(size()).scaled(image_.size(), Qt::KeepAspectRatio);
    const QRectF crop((image_.width() - source.width()) / 2, (image_.height() - source.height()) / 2,
                      source.width(), source.height());
    painter->drawImage(QRectF(0, 0, width(), height()), image_, crop);
}

} // namespace Vantrel
