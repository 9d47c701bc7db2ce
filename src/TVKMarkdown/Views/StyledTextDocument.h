#pragma once
// Writes StyledText into a QTextDocument with our own formats, never through HTML: fonts, colours,
// kern, underline and strike-through, link anchors, and per paragraph the line height, tab stops,
// hanging indent and right-to-left blocks with absolute alignment. A new text rewrites the document
// from its first difference with the text written before, so a streamed paragraph that grows costs
// only its new characters.
#include "TVKMarkdown/StyledText.h"

#include <QColor>

class QTextDocument;

namespace TVKMarkdown {

// How links look when their runs name no colour of their own.
struct LinkLook {
    QColor color;
    std::optional<UnderlineStyle> underline;
    bool operator==(const LinkLook &) const = default;
};

// What a write changed, in document positions (one per character, one per paragraph break).
struct DocumentUpdate {
    qsizetype from = 0;
    qsizetype removed = 0;
    qsizetype inserted = 0;
    bool isEmpty() const { return removed == 0 && inserted == 0; }
};

// The position of the first character at which the two texts (or their attributes) differ; the
// shorter length when one begins with the other.
qsizetype firstDifference(const StyledText &a, const StyledText &b);

// Brings `document`, which holds `shown` written with `look`, to `text`.
DocumentUpdate writeStyledText(QTextDocument &document, const StyledText &shown, const StyledText &text,
                               const LinkLook &look);

} // namespace TVKMarkdown
