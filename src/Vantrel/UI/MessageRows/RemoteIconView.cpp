#include "Vantrel/UI/MessageRows/RemoteIconView.h"

#include "Logging/Log.h"
#include "TVKMarkdown/Views/ImageLoader.h"

#include <QPainter>
#include <QPointer>

namespace Vantrel {

RemoteIconView::RemoteIconView(QQuickItem *parent)
    : QQuickPaintedItem(parent) {}

void RemoteIconView::setUrl(const QUrl &url) {
    if (url == url_)
        return;
    url_ = url;
    load_.cancel();
    setImage({});
    emit urlChanged();
    if (!url_.isEmpty())
        load_.start([this, url = url_](std::stop_token, Platform::TaskSlot::Generation generation) {
            return load(generation, url);
        });
}

QCoro::Task<> RemoteIconView::load(Platform::TaskSlot::Generation generation, QUrl url) {
    QPointer<RemoteIconView> self(this);
    const std::shared_ptr<TVKMarkdown::ImageLoader> provided =
        loader_ ? nullptr : TVKMarkdown::ImageLoader::of(this);
    TVKMarkdown::ImageLoader *loader = loader_ ? loader_ : provided.get();
    QImage image;
    try {
        if (!loader)
            throw std::runtime_error("no image loader");
        image = co_await loader->load(url);
    } catch (const Platform::CancelledError &) {
        co_return;
    } catch (const std::exception &e) {
        // The header keeps its coloured background.
        Logging::Log::main().info(
            QStringLiteral("Header picture not shown: %1").arg(QString::fromUtf8(e.what())));
        co_return;
    }
    if (!self || !load_.isCurrent(generation))
        co_return;
    load_.finish(generation);
    setImage(std::move(image));
}

void RemoteIconView::setImage(QImage image) {
    const bool wasLoaded = isLoaded();
    image_ = std::move(image);
    update();
    if (wasLoaded != isLoaded())
        emit loadedChanged();
}

void RemoteIconView::paint(QPainter *painter) {
    if (image_.isNull() || width() <= 0 || height() <= 0)
        return;
    // Fill the item, cropping the middle of the picture to keep its aspect.
    const QSizeF source = QSizeF(size()).scaled(image_.size(), Qt::KeepAspectRatio);
    const QRectF crop((image_.width() - source.width()) / 2, (image_.height() - source.height()) / 2,
                      source.width(), source.height());
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(QRectF(0, 0, width(), height()), image_, crop);
}

} // namespace Vantrel
