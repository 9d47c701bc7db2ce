#pragma once
// Where an image item's "Share" hands its picture: the app gives its engine a sharer that presents
// its share dialog over the window of the item view the share came from. Without one, image menus
// offer no "Share" (the views know nothing of the app). Main thread.
#include <QImage>

#include <functional>

class QQmlEngine;
class QQuickItem;

namespace TVKMarkdown {

using ImageSharer = std::function<void(const QImage &image, QQuickItem *from)>;

// The image views that engine shows share through sharer.
void provideImageSharer(QQmlEngine &engine, ImageSharer sharer);
// The sharer of the engine that made object; empty when it was given none.
ImageSharer imageSharerOf(const QObject *object);

} // namespace TVKMarkdown
