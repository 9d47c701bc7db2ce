#pragma once
// A header's remote picture (the user's, a plug-in's logo): loaded through the image loader of its
// QML engine (the Markdown views'), which sends no cookies or token with it, and painted to fill
// the item (cropped to keep its aspect). A new URL clears the picture at once and starts its own
// load; an older load that ends afterwards is dropped, so a reused row never shows the picture of
// the message it showed before. A failed load leaves the item empty. A logo view (logoSize set) also
// takes vector logos, drawn for that size, and shows its picture whole, fitted into the item; its
// status tells its view when to show a spinner or a placeholder. With a corner radius the picture is
// cut to that rounded rectangle, with smooth edges: the shape of the background it fills, which Qt
// Quick's clipping (a rectangle) would not follow. Main thread.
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
    Q_PROPERTY(int logoSize READ logoSize WRITE setLogoSize NOTIFY logoSizeChanged)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    Q_PROPERTY(qreal cornerRadius READ cornerRadius WRITE setCornerRadius NOTIFY cornerRadiusChanged)

public:
    enum class Status { Empty, Loading, Loaded, Failed };
    Q_ENUM(Status)

    explicit RemoteIconView(QQuickItem *parent = nullptr);

    QUrl url() const { return url_; }
    void setUrl(const QUrl &url);
    bool isLoaded() const { return !image_.isNull(); }
    const QImage &image() const { return image_; }
    int logoSize() const { return logoSize_; }
    void setLogoSize(int size);
    Status status() const { return status_; }
    qreal cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(qreal radius);

    // A view made outside QML loads through this one.
    void setLoader(TVKMarkdown::ImageLoader *loader) { loader_ = loader; }

    void paint(QPainter *painter) override;

signals:
    void urlChanged();
    void loadedChanged();
    void logoSizeChanged();
    void statusChanged();
    void cornerRadiusChanged();

protected:
    void componentComplete() override;

private:
    void startLoad();
    QCoro::Task<> load(Platform::TaskSlot::Generation generation, QUrl url, int logoSize, qreal pixelRatio);
    void setImage(QImage image);
    void setStatus(Status status);
    void drawPicture(QPainter *painter) const;

    QUrl url_;
    QImage image_;
    int logoSize_ = 0;
    qreal cornerRadius_ = 0;
    Status status_ = Status::Empty;
    // The load of the current URL; an older one that ends is dropped.
    Platform::TaskSlot load_;
    TVKMarkdown::ImageLoader *loader_ = nullptr;
};

} // namespace Vantrel
