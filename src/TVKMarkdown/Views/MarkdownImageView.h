#pragma once
// An image item's picture: loads its URL through the image loader and paints the image fitted to the
// item. The latest load (of a new URL, or a retry) is the one that counts: a completion of an older
// one is dropped, so no wrong picture and no stray resize. Saving writes a PNG of ours into the
// user's Pictures folder and says so when it fails. Main thread.
#include "Platform/Async/TaskHandle.h"
#include "TVKMarkdown/MarkdownResult.h"

#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

namespace TVKMarkdown {

class ImageLoader;

class MarkdownImageView : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant itemData READ itemData WRITE setItemData NOTIFY urlChanged)
    Q_PROPERTY(QUrl url READ url WRITE setUrl NOTIFY urlChanged)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    Q_PROPERTY(QSize imageSize READ imageSize NOTIFY statusChanged)
    // A short notice for the user (a failed save), empty when there is none.
    Q_PROPERTY(QString notice READ notice NOTIFY noticeChanged)
    // The title, or "Image" when the item has none.
    Q_PROPERTY(QString accessibleName READ accessibleName NOTIFY urlChanged)

public:
    enum class Status { Empty, Loading, Loaded, Failed };
    Q_ENUM(Status)

    explicit MarkdownImageView(QQuickItem *parent = nullptr);

    QVariant itemData() const;
    void setItemData(const QVariant &data);
    QUrl url() const { return url_; }
    // The same URL again starts no load.
    void setUrl(const QUrl &url);
    Status status() const { return status_; }
    QSize imageSize() const { return image_.size(); }
    const QImage &image() const { return image_; }
    QString notice() const { return notice_; }
    QString accessibleName() const { return title_.value_or(QStringLiteral("Image")); }

    Q_INVOKABLE void retry();
    // The image into the user's Pictures folder, as a PNG under a name of ours; false, with a notice
    // and a log line, when it cannot be written.
    Q_INVOKABLE bool saveToPictures();

    // The height for a width: the image's aspect, at most twice the view's width (a thin image must
    // not make an item of millions of pixels); 100 until an image is shown.
    Q_INVOKABLE static qreal heightFor(QSize imageSize, qreal width, qreal viewWidth);

    // Where saves go; tests point it elsewhere.
    void setPicturesFolder(const QString &folder) { picturesFolder_ = folder; }
    // A view made outside QML loads through this one (else through its engine's: ImageLoader::of).
    void setLoader(ImageLoader *loader) { loader_ = loader; }

    void paint(QPainter *painter) override;

signals:
    void urlChanged();
    void statusChanged();
    void noticeChanged();
    // An image was loaded and shown; the height is about to change.
    void loaded();

private:
    QCoro::Task<> load(Platform::TaskSlot::Generation generation, QUrl url);
    void setStatus(Status status);

    QUrl url_;
    std::optional<QString> title_;
    Status status_ = Status::Empty;
    QImage image_;
    QString notice_;
    Platform::TaskSlot load_;
    QString picturesFolder_;
    ImageLoader *loader_ = nullptr;
};

// The image that saving, sharing and dragging hand on: a WebP (in any letter case) re-encoded as PNG,
// anything else unchanged.
QImage imageForExport(const QImage &image, const QUrl &url);

} // namespace TVKMarkdown
