#pragma once
// Writes StyledText into a QTextDocument with our own formats, never through HTML: fonts, colours,
// kern, underline and strike-through, link anchors, and per paragraph the line height, tab stops,
// hanging indent and right-to-left blocks with absolute alignment. A new text rewrites the document
// from its first difference with the text written before, so a streamed paragraph that grows costs
// only its new characters.
#include "TVKMarkdown/StyledText.h"

#include <QColor>
#include <QTextFormat>

class QTextDocument;

namespace TVKMarkdown {

// How links look when their runs name no colour of their own.
struct LinkLook {
    QColor color;
    std::optional<UnderlineStyle> underline;
    bool operator==(const LinkLook &) const = default;
};

// The block property of a quoted paragraph: where the indent of each of its quotes starts, outermost
// first (a list of qreal), measured from the side the paragraph starts on.
inline constexpr int kQuoteIndentsProperty = QTextFormat::UserProperty + 1;

// A side bar of quoted paragraphs in document coordinates: the quote's depth, where its indent starts,
// and the top and height of the paragraphs it runs along; a right-to-left quote's bar stands on the
// right.
struct QuoteBar {
    int depth = 0;
    qreal indent = 0;
    qreal top = 0;
    qreal height = 0;
    bool rightToLeft = false;
    bool operator==(const QuoteBar &) const = default;
};

// The bars of a laid-out document: one per quote depth along quoted paragraphs that follow each other
// with that quote's indent where it was (empty paragraphs between them do not break a bar).
QList<QuoteBar> quoteBars(const QTextDocument &document);

// Whether runs without a break opportunity get break opportunities of their own where they run long.
// Qt lays each line out by first looking ahead for the next break opportunity, which in such a run is
// its end: every line of a 100,000-letter run (a base64 string, a hash list, a minified line) reads
// the rest of it, and laying out its paragraph takes seconds. Breakable: in such a run longer than
// kLongRunLength characters, a zero-width space goes before every second grapheme after the first
// kLongRunLength characters, and the line breaker may break there. Wrapping breaks such a run
// anywhere, and its head, longer than a line, still starts it on a line of its own, so its lines end
// where they did or one grapheme earlier (a break before every grapheme would double the characters
// to lay out); such a paragraph keeps its shaped glyphs for the frame that draws it. The document's
// characters are then not the text's: only for a view that never hands them on (no copy from the
// document; a selection copies the text's characters at textPosition).
enum class LongRuns { AsTheyAre, Breakable };
inline constexpr qsizetype kLongRunLength = 1024;

// Whether a paragraph holds a long run, one that a Breakable write gives break opportunities.
bool hasLongRun(QStringView paragraph);

// The position in `text` of `position` in a document that holds `text` written Breakable: the
// zero-width spaces the write gave long runs hold none of the text's characters, so a selection of
// the document copies the text's own.
qsizetype textPosition(QStringView text, qsizetype position);

// What a write changed, in document positions (one per character, one per paragraph break, one per
// zero-width space given to a long run).
struct DocumentUpdate {
    qsizetype from = 0;
    qsizetype removed = 0;
    qsizetype inserted = 0;
    bool isEmpty() const { return removed == 0 && inserted == 0; }
};

// The position of the first character at which the two texts (or their attributes) differ; the
// shorter length when one begins with the other.
qsizetype firstDifference(const StyledText &a, const StyledText &b);

// Brings `document`, which holds `shown` written with `look` and `longRuns`, to `text`.
DocumentUpdate writeStyledText(QTextDocument &document, const StyledText &shown, const StyledText &text,
                               const LinkLook &look, LongRuns longRuns = LongRuns::AsTheyAre);

} // namespace TVKMarkdown
