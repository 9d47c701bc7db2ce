/*
 * Turns an image id into a picture: CitationLinks reads the glyph and colour from the id, then the
 * painter fills a disc and erases the glyph from it.
 */
#include "Vantrel/UI/MessageRows/CitationImageProvider.h"

#include "Vantrel/UI/MessageRows/CitationLinks.h"

#include <QFont>
#include <QPainter>
#include <QQmlEngine>

namespace Vantrel {

CitationImageProvider::CitationImageProvider()
    : QQuickImageProvider(QQuickImageProvider::Image) {}

QImage CitationImageProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize) {
    const auto request = CitationLinks::imageRequest(id);
    if (!request)
        return {};
    // Only the requested height counts; the width is ignored, as the image is square.
    const int side = requestedSize.height() > 0 ? requestedSize.height() : 64;
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(request->color);
    painter.drawEllipse(QRectF(0, 0, side, side));
    QFont font;
    // Longer numbers get smaller type to fit the disc: at 64 pixels, "7" is drawn 40 pixels high
    // and "12" 32.
    font.setPixelSize(qRound(side * (request->glyph.size() > 1 ? 0.5 : 0.62)));
    font.setBold(true);
    painter.setFont(font);
    // Clear makes the covered pixels transparent, so the pen's colour is irrelevant, but a pen
    // must be set again after NoPen for the text to draw.
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.setPen(Qt::black);
    painter.drawText(QRectF(0, 0, side, side), Qt::AlignCenter, request->glyph);
    painter.end();
    if (size)
        *size = image.size();
    return image;
}

void CitationImageProvider::installOn(QQmlEngine &engine) {
    // The engine takes ownership of the provider.
    if (!engine.imageProvider(CitationLinks::imageProvider))
        engine.addImageProvider(CitationLinks::imageProvider, new CitationImageProvider);
}

} // namespace Vantrel
