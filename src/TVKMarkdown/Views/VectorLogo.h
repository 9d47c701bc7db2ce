#pragma once
// Vector logos (a plug-in's): which URLs name one, and how their bytes become a picture. A document
// that names anything outside itself (an image or a use of another file, a remote address) is
// refused before it is parsed for drawing, so drawing a logo never reads a file or the network.
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QUrl>

namespace TVKMarkdown::VectorLogo {

// Whether url names a vector logo: its path ends in the extension "svg", lower case only (a query
// is not part of the path).
bool isVectorLogo(const QUrl &url);

// Whether a response's media type may hold one.
bool isVectorType(const QByteArray &contentType);

// Draws the document into box (scaled to fit, keeping its aspect) at devicePixelRatio. Any thread.
// Throws ImageLoadError for bytes that are not a drawable document or that reference another one.
QImage rasterise(const QByteArray &bytes, QSize box, qreal devicePixelRatio);

} // namespace TVKMarkdown::VectorLogo
