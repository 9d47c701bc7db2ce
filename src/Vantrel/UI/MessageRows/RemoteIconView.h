#pragma once
// A header's remote picture (the user's, a plug-in's logo): loaded through the image loader of its
// QML engine (the Markdown views'), which sends no cookies or token with it, and painted to fill
// the item (cropped to keep its aspect). A new URL clears the picture at once and starts its own
// load; an older load that ends afterwards is dropped, so a reused row never shows the picture of
// the message it showed before. A failed load leaves the item empty. Main thread.
#include "Platform/Async/TaskHandle.h"

#include <QImage>
#include <QQuickPaintedItem>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

namespace TVKMarkdown {
class ImageLoader;
}

namespace Vantrel {

class RemoteIconView : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl url READ url WRITE setUrl NOTIFY urlChanged)
    Q_PROPERTY(bool loaded READ isLoaded NOTIFY loadedChanged)

public:
    explicit RemoteIconView(QQuickItem *parent = nullptr);

    QUrl url() const { return url_; }
    void setUrl(const QUrl &url);
    bool isLoaded() const { return !image_.isNull(); }
    const QImage &image() const { return image_; }

    // A view made outside QML loads through this one.
    void setLoader(TVKMarkdown::ImageLoader *loader) { loader_ = loader; }

    void paint(QPainter *painter) override;

signals:
    void urlChanged();
    void loadedChanged();

private:
    QCoro::Task<> load(Platform::TaskSlot::Generation generation, QUrl url);
    void setImage(QImage image);

    QUrl url_;
    QImage image_;
    // The load of the current URL; an older one that ends is dropped.
    Platform::TaskSlot load_;
    TVKMarkdown::ImageLoader *loader_ = nullptr;
};

} // namespace Vantrel
