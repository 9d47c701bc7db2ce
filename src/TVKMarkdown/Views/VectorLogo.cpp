/*
 * Recognises SVG logos by URL path or media type and paints their bytes into a QImage. Rasterising
 * reads the bytes twice: first as plain XML, stopping at an href that leaves the document, and
 * only then through QSvgRenderer. A failure in either pass is thrown as ImageLoadError, its kind
 * telling the two cases apart.
 */
#include "TVKMarkdown/Views/VectorLogo.h"

#include "TVKMarkdown/Views/ImageLoader.h"

#include <QPainter>
#include <QSvgRenderer>
#include <QXmlStreamReader>

#include <cmath>

namespace TVKMarkdown::VectorLogo {

namespace {

// A reference the document resolves by itself: a fragment of its own, or inline data.
bool isInternalReference(QStringView value) {
    const QStringView trimmed = value.trimmed();
    return trimmed.startsWith(u'#') || trimmed.startsWith(u"data:", Qt::CaseInsensitive);
}

// The renderer follows href attributes (an <image> of a local file, a <use> of another document);
// only references inside the document are let through.
void requireOnlyInternalReferences(const QByteArray &bytes) {
    QXmlStreamReader reader(bytes);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        for (const QXmlStreamAttribute &attribute : reader.attributes()) {
            // name() leaves out the namespace prefix, so xlink:href is checked as well as href.
            if (attribute.name() == u"href" && !isInternalReference(attribute.value()))
                throw ImageLoadError(ImageLoadError::Kind::ExternalReference,
                                     "vector logo references another document");
        }
    }
    // atEnd() also turns true on a parse error, so the loop ends the same way for a broken
    // document as for a finished one.
    if (reader.hasError())
        throw ImageLoadError(ImageLoadError::Kind::NotAnImage, "vector logo is not well-formed");
}

} // namespace

bool isVectorLogo(const QUrl &url) {
    const QString path = url.path();
    const qsizetype dot = path.lastIndexOf(u'.');
    // The dot must follow the last slash: "/a.svg/logo" has no extension.
    return dot > path.lastIndexOf(u'/') && QStringView(path).mid(dot + 1) == u"svg";
}

bool isVectorType(const QByteArray &contentType) {
    const QByteArray type = contentType.split(';').first().trimmed().toLower();
    return type == "image/svg+xml" || type == "application/xml" || type == "text/xml";
}

QImage rasterise(const QByteArray &bytes, QSize box, qreal devicePixelRatio) {
    requireOnlyInternalReferences(bytes);
    QSvgRenderer renderer(bytes);
    if (!renderer.isValid())
        throw ImageLoadError(ImageLoadError::Kind::NotAnImage, "vector logo does not parse");
    const QSize pixels(std::lround(box.width() * devicePixelRatio),
                       std::lround(box.height() * devicePixelRatio));
    const QSizeF natural = renderer.defaultSize().isEmpty() ? QSizeF(pixels) : QSizeF(renderer.defaultSize());
    // A 200x100 drawing in 36x36 pixels becomes 36x18; a 1000x1 one would round to a height of 0,
    // hence the minimum of 1.
    const QSize drawn = natural.scaled(QSizeF(pixels), Qt::KeepAspectRatio).toSize().expandedTo(QSize(1, 1));
    QImage image(drawn, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(drawn)));
    }
    // Set after painting, because the painter would otherwise take the device-pixel rectangle
    // above as logical units.
    image.setDevicePixelRatio(devicePixelRatio);
    return image;
}

} // namespace TVKMarkdown::VectorLogo
