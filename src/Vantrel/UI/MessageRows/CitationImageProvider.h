#pragma once
// Draws the circled citation numbers (and the exclamation mark of a citation that could not be
// resolved) that message text shows inline: a disc in the text's colour with the glyph cut out, so
// the background shows through as in the symbols the rest of the app draws. Answered synchronously,
// as inline images need; any thread the engine asks on. Message views install it on their engine.
#include <QQuickImageProvider>

class QQmlEngine;

namespace Vantrel {

class CitationImageProvider final : public QQuickImageProvider {
public:
    CitationImageProvider();

    // Without a requested size the image is 64 pixels square, enough for a line of text on a screen
    // of three device pixels a point; an id it does not know gives a null image.
    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;

    // Adds a provider to the engine unless it has one already. Main thread.
    static void installOn(QQmlEngine &engine);
};

} // namespace Vantrel
