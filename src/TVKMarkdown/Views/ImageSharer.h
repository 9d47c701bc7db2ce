#pragma once
// Where an image item's "Share" hands its picture: the app installs a sharer that presents its share
// dialog over the window of the item view the share came from. Without one, image menus offer no
// "Share" (the views know nothing of the app). Main thread.
#include <QImage>

#include <functional>

class QQuickItem;

namespace TVKMarkdown {

using ImageSharer = std::function<void(const QImage &image, QQuickItem *from)>;

// Empty takes the sharer away.
void setImageSharer(ImageSharer sharer);
const ImageSharer &imageSharer();

} // namespace TVKMarkdown
