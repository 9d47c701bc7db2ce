#pragma once
// Renders an item into an image, whole, at its size times its window's pixel ratio, in the window's
// next frame; the item need not be drawn in the window. Until that frame Qt holds on to the running
// grab (it renders it there, on the render thread where there is one) and forgets it when the window
// goes first, so a running grab is never deleted from here: when the grabber goes (its screen closed)
// or grabs again, the grab it lets go of is kept until it ends or its window goes, and answers nobody.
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

public:
    explicit ItemGrab(QObject *parent = nullptr);

    // Starts a grab of item, answered by grabbed(); false when none can start (no item, no window or
    // an empty size).
    Q_INVOKABLE bool grab(QQuickItem *item);

signals:
    void grabbed(const QImage &image);

private:
    void letGo();

    QPointer<QObject> running_; // what holds the running grab
};

} // namespace Vantrel
