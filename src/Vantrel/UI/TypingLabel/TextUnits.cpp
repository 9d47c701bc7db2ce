/*
 * Cuts a text into spans and measures where each one lands when the text is laid out centred in a
 * width. textUnits() collects the spans with segments(), sorts them by start, lays the whole text
 * out once, and asks firstRect() for each span's place in that layout.
 */
#include "Vantrel/UI/TypingLabel/TextUnits.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>

namespace Vantrel {

namespace {

struct Span {
    int start;
    int length;
};

// The segments of text between boundaries of type; with itemsOnly, only those that start an item
// (words, not the spaces and punctuation between them).
QList<Span> segments(const QString &text, QTextBoundaryFinder::BoundaryType type, bool itemsOnly) {
    QList<Span> result;
    QTextBoundaryFinder finder(type, text);
    qsizetype start = 0;
    while (true) {
        // Read before toNextBoundary() moves the finder, since the reasons belong to the boundary
        // where the segment begins. In "Hi, you" the word boundaries are 0, 2, 3, 4 and 7; only 0
        // and 4 start items, which gives the spans (0, 2) and (4, 3).
        const bool startsItem = finder.boundaryReasons() & QTextBoundaryFinder::StartOfItem;
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            break;
        if (next > start && (!itemsOnly || startsItem))
            result.append({int(start), int(next - start)});
        start = next;
    }
    return result;
}

// The first rectangle of [start, start + length) in layout.
QRectF firstRect(const QTextLayout &layout, int start, int length) {
    const QTextLine line = layout.lineForTextPosition(start);
    if (!line.isValid())
        return {};
    const int lineEnd = line.textStart() + line.textLength();
    const qreal left = line.cursorToX(start);
    // Stops at the line's end, so a unit that wraps is measured on its first line only: start 4
    // and length 6 on a line ending at 8 measure from 4 to 8.
    const qreal right = line.cursorToX(std::min(start + length, lineEnd));
    return QRectF(std::min(left, right), line.y(), std::abs(right - left), line.height());
}

} // namespace

QList<TextUnit> textUnits(const QString &text, const QFont &font, qreal width, UnitGranularity granularity,
                          bool includingSymbols) {
    if (text.isEmpty())
        return {};
    QList<Span> spans;
    if (includingSymbols && granularity == UnitGranularity::word) {
        static const QRegularExpression symbol(QStringLiteral(R"(^.*[^A-Za-z0-9\s].*$)"),
                                               QRegularExpression::DotMatchesEverythingOption);
        for (const Span &span : segments(text, QTextBoundaryFinder::Grapheme, false))
            if (symbol.match(QStringView(text).mid(span.start, span.length)).hasMatch())
                spans.append(span);
    }
    if (granularity == UnitGranularity::word)
        spans += segments(text, QTextBoundaryFinder::Word, true);
    else
        spans += segments(text, QTextBoundaryFinder::Grapheme, false);
    // Symbols were added first, so a stable sort keeps a symbol ahead of a word with the same
    // start: "é" yields both, each at 0.
    std::stable_sort(spans.begin(), spans.end(),
                     [](const Span &a, const Span &b) { return a.start < b.start; });

    QTextLayout layout(text, font);
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width comes before height() is read, because setting it is what fills the line with
        // text.
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();

    QList<TextUnit> units;
    units.reserve(spans.size());
    for (const Span &span : spans)
        units.append({text.mid(span.start, span.length), span.start, span.length,
                      firstRect(layout, span.start, span.length)});
    return units;
}

} // namespace Vantrel
