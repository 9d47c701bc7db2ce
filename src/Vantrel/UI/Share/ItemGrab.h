#pragma once
// Renders an item into an image, whole, at its size times a scale (the window's pixel ratio or
// minimumScale, whichever is larger, within a cap of pixels), in the window's next frame; the item
// need not be drawn in the window. Until that frame Qt holds on to the running grab (it renders it
// there, on the render thread where there is one) and forgets it when the window goes first, so a
// running grab is never deleted from here: when the grabber goes (its screen closed) or grabs again,
// the grab it lets go of is kept until it ends or its window goes, and answers nobody.
// Under the software scene graph the item is lent, until the grab has rendered or is let go of, to a
// stage that is never drawn and that enlarges it to the picture's scale: it must not be anchored or
// placed by its parent.
// Main thread.
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class QQuickItem;

namespace Vantrel {

class ItemGrab : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal minimumScale MEMBER minimumScale_ NOTIFY minimumScaleChanged)

public:
    // The most pixels an image may have; a larger item is rendered at a smaller scale.
    static constexpr qreal maximumPixels = 4096.0 * 4096.0;

    explicit ItemGrab(QObject *parent = nullptr);

    // The scale of an image of an item of that size, at least ratio and minimumScale within the cap.
    static qreal scaleFor(QSizeF size, qreal ratio, qreal minimumScale);

    // Starts a grab of item, answered by grabbed(); false when none can start (no item, no window or
    // an empty size).
    Q_INVOKABLE bool grab(QQuickItem *item);

signals:
    void grabbed(const QImage &image);
    void minimumScaleChanged();

private:
    void letGo();

    QPointer<QObject> running_; // what holds the running grab
    qreal minimumScale_ = 1;
};

} // namespace Vantrel
