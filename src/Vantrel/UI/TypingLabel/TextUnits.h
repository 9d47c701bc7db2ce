#pragma once
// A text split into the units a typing label shows one by one, each with the rectangle where the
// text's layout puts it: user-perceived characters (grapheme clusters), or words with the symbols
// (anything but ASCII letters, digits and white space) as units of their own beside them. Units are
// ordered by where they start; a word holding a symbol ("Let’s") overlaps that symbol's unit.
// Any thread.
#include <QFont>
#include <QList>
#include <QRectF>
#include <QString>

namespace Vantrel {

enum class UnitGranularity { word, character, caretPosition };

struct TextUnit {
    QString text;
    // Where it starts in the text, in UTF-16 code units, and its length.
    int start = 0;
    int length = 0;
    // Its first rectangle in the text laid out centred in the given width (one line when it fits).
    QRectF rect;

    bool operator==(const TextUnit &) const = default;
};

QList<TextUnit> textUnits(const QString &text, const QFont &font, qreal width, UnitGranularity granularity,
                          bool includingSymbols);

} // namespace Vantrel
