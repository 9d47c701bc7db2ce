#include "TVKMarkdown/Views/StyledTextDocument.h"

#include "TVKMarkdown/TextDirection.h"

#include <QAbstractTextDocumentLayout>
#include <QBitArray>
#include <QFontMetricsF>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace TVKMarkdown {

namespace {

QTextCharFormat charFormat(const TextAttributes &a, const LinkLook &look) {
    QTextCharFormat format;
    if (a.font)
        format.setFont(a.font->toFont(), QTextCharFormat::FontPropertiesAll);
    if (a.foregroundColor)
        format.setForeground(*a.foregroundColor);
    else if (a.link)
        format.setForeground(look.color);
    if (a.backgroundColor)
        format.setBackground(*a.backgroundColor);
    if (a.kern) {
        format.setFontLetterSpacingType(QFont::AbsoluteSpacing);
        format.setFontLetterSpacing(*a.kern);
    }
    if (a.underline || (a.link && look.underline))
        format.setFontUnderline(true);
    if (a.strikethrough)
        format.setFontStrikeOut(true);
    if (a.link) {
        format.setAnchor(true);
        format.setAnchorHref(a.link->toString(QUrl::FullyEncoded));
    }
    return format;
}

// How much further in the compiler puts each list in a list, and each quote in a quote.
constexpr qreal kNestingIndent = 20;

// A paragraph's layout: its style, where the indent of each of its quotes starts (by depth), and,
// for a style that leaves the direction natural, the direction its text takes by itself.
struct ParagraphLayout {
    std::optional<ParagraphStyle> style;
    QList<qreal> quoteIndents;
    bool naturallyRightToLeft = false;
};

// Where a paragraph starts among the runs: the run and the offset in it.
struct RunPosition {
    qsizetype run = 0;
    qsizetype offset = 0;
};

RunPosition runPosition(const QList<TextRun> &runs, qsizetype position) {
    qsizetype at = 0;
    for (qsizetype r = 0; r < runs.size(); ++r) {
        if (position < at + runs.at(r).text.size())
            return {r, position - at};
        at += runs.at(r).text.size();
    }
    return {runs.size(), 0};
}

// The direction of the paragraph that starts at start, by its first strong character.
bool paragraphIsRightToLeft(const QList<TextRun> &runs, RunPosition start) {
    for (qsizetype r = start.run; r < runs.size(); ++r) {
        QStringView text = QStringView(runs.at(r).text).mid(r == start.run ? start.offset : 0);
        const qsizetype end = text.indexOf(QLatin1Char('\n'));
        if (const std::optional<bool> rightToLeft = strongDirection(end < 0 ? text : text.left(end)))
            return *rightToLeft;
        if (end >= 0)
            break;
    }
    return false;
}

// The indents of a written paragraph's quotes.
QList<qreal> quoteIndents(const QTextBlock &block) {
    QList<qreal> indents;
    for (const QVariant &indent : block.blockFormat().property(kQuoteIndentsProperty).toList())
        indents.append(indent.toReal());
    return indents;
}

// A paragraph's style is that of its first character, unless it starts with list markers and quote
// tabs (outermost first): then each keeps its own stops, moved in to the indent reached by the ones
// of the other kind before it, so that a list in a quote, or a quote in a list item, lines up inside
// what holds it. A list in a list, or a quote in a quote, counts from there only the depths not
// already on the line. Every line of a list item starts with its marker or the marker's tabs, so a
// line needs nothing from the lines before it.
ParagraphLayout paragraphLayout(const QList<TextRun> &runs, RunPosition start) {
    ParagraphLayout layout;
    if (runs.isEmpty())
        return layout;
    // Past the text's end, a paragraph takes the last run's style.
    const TextAttributes &first = *runs.at(std::min(start.run, runs.size() - 1)).attributes;
    layout.style = first.paragraphStyle;
    if (layout.style && layout.style->baseWritingDirection == WritingDirection::Natural)
        layout.naturallyRightToLeft = paragraphIsRightToLeft(runs, start);
    if (start.run >= runs.size() || !first.listDepth || !first.paragraphStyle)
        return layout;
    layout.style->tabStops.clear();
    qreal reach = 0;
    // Per kind (list, quote): where its depths count from, the depth counted there, the last depth.
    qreal origin[2] = {0, 0};
    int from[2] = {0, 0}, last[2] = {-1, -1}, lastKind = -1;
    for (qsizetype r = start.run; r < runs.size(); ++r) {
        const TextAttributes &a = *runs.at(r).attributes;
        if (!a.listDepth || !a.paragraphStyle)
            break;
        const int kind = a.quoteDepth ? 1 : 0;
        if (lastKind >= 0 && kind != lastKind) {
            origin[kind] = reach;
            from[kind] = last[kind] + 1;
        }
        lastKind = kind;
        last[kind] = *a.listDepth;
        const qreal placed = *a.listDepth * kNestingIndent;
        const qreal indent = origin[kind] + (*a.listDepth - from[kind]) * kNestingIndent;
        const qreal shift = indent - placed;
        for (const TabStop &stop : a.paragraphStyle->tabStops)
            layout.style->tabStops.append({stop.location + shift, stop.alignment});
        reach = a.paragraphStyle->headIndent + shift;
        if (a.quoteDepth)
            layout.quoteIndents.append(indent);
    }
    layout.style->headIndent = reach;
    return layout;
}

QTextBlockFormat blockFormat(const ParagraphLayout &layout) {
    QTextBlockFormat format;
    if (!layout.quoteIndents.isEmpty()) {
        QVariantList indents;
        for (const qreal indent : layout.quoteIndents)
            indents.append(indent);
        format.setProperty(kQuoteIndentsProperty, indents);
    }
    if (!layout.style)
        return format;
    const ParagraphStyle &style = *layout.style;
    if (style.lineHeightMultiple != 1.0)
        format.setLineHeight(style.lineHeightMultiple * 100, QTextBlockFormat::ProportionalHeight);
    // Absolute: a right-to-left block stays on the right, and a left one on the left, whatever the
    // block's direction. Natural is the leading side of the block's direction.
    if (style.alignment == TextAlignment::Right)
        format.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
    else if (style.alignment == TextAlignment::Left)
        format.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    else
        format.setAlignment(Qt::AlignLeading);
    // A natural paragraph takes the direction of its own text, said on the block: left unsaid, the
    // view would give every such paragraph the direction of the first one in the text (an English
    // line after an Arabic one would turn right to left).
    if (style.baseWritingDirection == WritingDirection::RightToLeft)
        format.setLayoutDirection(Qt::RightToLeft);
    else if (style.baseWritingDirection == WritingDirection::LeftToRight)
        format.setLayoutDirection(Qt::LeftToRight);
    else
        format.setLayoutDirection(layout.naturallyRightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    QList<QTextOption::Tab> tabs;
    for (const auto &stop : style.tabStops)
        tabs.append(QTextOption::Tab(stop.location, stop.alignment == TabAlignment::Right
                                                        ? QTextOption::RightTab
                                                        : QTextOption::LeftTab));
    if (!tabs.isEmpty())
        format.setTabPositions(tabs);
    if (style.headIndent > 0) {
        // A hanging indent: wrapped lines start at the head indent, the first line at the margin.
        if (style.baseWritingDirection == WritingDirection::RightToLeft)
            format.setRightMargin(style.headIndent);
        else
            format.setLeftMargin(style.headIndent);
        format.setTextIndent(-style.headIndent);
    }
    return format;
}

// An inline image's format: the text's format (its link among it) with the image, as tall as the
// font's cap height and a third more, centred on the middle of the lower-case letters.
QTextImageFormat imageFormat(const InlineImage &image, const QTextCharFormat &text, const QFont &base) {
    QTextImageFormat format;
    format.merge(text);
    format.setName(image.source.toString(QUrl::FullyEncoded));
    format.setHeight(qRound(QFontMetricsF(text.font().resolve(base)).capHeight() * 4 / 3));
    format.setVerticalAlignment(QTextCharFormat::AlignMiddle);
    return format;
}

// Writes italic text. A letter that neither the italic face nor any face the font falls back to
// in italic can draw would show as the missing-glyph box: Arabic, say, whose installed families
// have italic faces without Arabic letters, and upright ones with them. Such letters are written
// upright, in a face that has them; every other character keeps the italic.
void insertItalicText(QTextCursor &cursor, QStringView text, const QTextCharFormat &format) {
    const QFont italic = format.font().resolve(cursor.document()->defaultFont());
    QFont upright = italic;
    upright.setItalic(false);
    const QFontMetricsF italicMetrics(italic);
    const QFontMetricsF uprightMetrics(upright);
    QTextCharFormat uprightFormat = format;
    uprightFormat.setFontItalic(false);
    qsizetype start = 0;
    bool startUpright = false;
    for (qsizetype i = 0; i < text.size();) {
        char32_t scalar = text[i].unicode();
        qsizetype length = 1;
        if (QChar::isHighSurrogate(scalar) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            scalar = QChar::surrogateToUcs4(text[i], text[i + 1]);
            length = 2;
        }
        const bool isUpright = !italicMetrics.inFontUcs4(scalar) && uprightMetrics.inFontUcs4(scalar);
        if (isUpright != startUpright && i > start) {
            cursor.insertText(text.mid(start, i - start).toString(), startUpright ? uprightFormat : format);
            start = i;
        }
        startUpright = isUpright;
        i += length;
    }
    cursor.insertText(text.mid(start).toString(), startUpright ? uprightFormat : format);
}

constexpr QChar kZeroWidthSpace(0x200B);
// A long run gets a break before every second grapheme past its head: one before each would make the
// layout's text twice as long, and its lines end at most one grapheme short of the edge.
constexpr qsizetype kLongRunBreakEvery = 2;

// Qt's line breaker looks ahead for a break until a break opportunity or a space it may break at
// (not a no-break space).
bool isBreakableSpace(QChar c) {
    return c.isSpace() && c.decompositionTag() != QChar::NoBreak;
}

// Marks the characters of paragraph[start, end), a stretch without spaces, that get a zero-width
// space before them: in each run between its break opportunities longer than kLongRunLength, every
// second grapheme after the run's first kLongRunLength characters. `marks` takes the paragraph's size
// when the first one is marked.
void markLongRuns(QStringView paragraph, qsizetype start, qsizetype end, QBitArray &marks) {
    const QStringView stretch = paragraph.sliced(start, end - start);
    QTextBoundaryFinder lines(QTextBoundaryFinder::Line, stretch.data(), stretch.size());
    for (qsizetype from = 0, to = 0; from < stretch.size(); from = to) {
        to = lines.toNextBoundary();
        if (to < 0)
            to = stretch.size();
        if (to - from <= kLongRunLength)
            continue;
        if (marks.isEmpty())
            marks.resize(paragraph.size());
        QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, stretch.data() + from, to - from);
        graphemes.setPosition(kLongRunLength);
        qsizetype counted = 0;
        for (qsizetype g = graphemes.isAtBoundary() ? kLongRunLength : graphemes.toNextBoundary();
             g > 0 && g < to - from; g = graphemes.toNextBoundary())
            if (counted++ % kLongRunBreakEvery == 0)
                marks.setBit(start + from + g);
    }
}

// The characters of a paragraph that get a zero-width space before them; empty when none do. A
// function of the paragraph's characters up to each mark (and the few after it that decide whether a
// break may come there), so a paragraph that grows keeps the marks it had.
QBitArray longRunBreaks(QStringView paragraph) {
    QBitArray marks;
    if (paragraph.size() <= kLongRunLength)
        return marks;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= paragraph.size(); ++i) {
        if (i < paragraph.size() && !isBreakableSpace(paragraph[i]))
            continue;
        if (i - start > kLongRunLength)
            markLongRuns(paragraph, start, i, marks);
        start = i + 1;
    }
    return marks;
}

// The characters paragraph[offset, offset + text.size()), `text`, as the document holds them: a
// zero-width space before each marked one.
QString withBreaks(QStringView text, const QBitArray &marks, qsizetype offset) {
    if (marks.isEmpty())
        return text.toString();
    QString written;
    written.reserve(text.size() * 2);
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (marks.testBit(offset + i))
            written += kZeroWidthSpace;
        written += text[i];
    }
    return written;
}

// How many characters of a paragraph's written text (`written`) hold the paragraph's first
// `source.size()` characters: each character once, and each zero-width space the document put
// before one of them. A zero-width space of the text's own is read as the text's.
qsizetype writtenLength(QStringView written, QStringView source) {
    qsizetype w = 0;
    for (qsizetype s = 0; s < source.size() && w < written.size(); ++s, ++w) {
        while (w + 1 < written.size() && written[w] == kZeroWidthSpace && source[s] != kZeroWidthSpace)
            ++w;
    }
    return w;
}

// Qt shapes a paragraph in items of at most 4,096 code units, cut where the count runs out: inside a
// surrogate pair or a grapheme cluster (a family emoji), whose pieces then show as replacement
// glyphs. A change of format starts a new item, so a longer paragraph alternates between its formats
// and the same marked with kShapingCutProperty, cut every kShapingCutEvery characters or a little
// after: after a space within kShapingCutSlack characters, else at the next grapheme boundary. No
// item then reaches Qt's length (a long run's zero-width spaces make a stretch at most half as long
// again). Each cut depends only on the characters before it, so a paragraph that grows keeps its cuts.
constexpr int kShapingCutProperty = QTextFormat::UserProperty + 2;
constexpr qsizetype kShapingCutEvery = 2048;
constexpr qsizetype kShapingCutSlack = 256;

// Colour emoji lie past the Basic Multilingual Plane, from U+1F000 (high surrogates D83C to D83E).
// Qt reads the advance of each of their glyphs by decoding its bitmap, at every shaping of their
// paragraph: 100,000 characters of them take seconds to shape.
bool holdsColourEmoji(QStringView paragraph) {
    return std::any_of(paragraph.begin(), paragraph.end(),
                       [](QChar c) { return c.unicode() >= 0xD83C && c.unicode() <= 0xD83E; });
}

// A long paragraph's shaping cuts as last found, kept on its block with the paragraph they were
// found for.
struct FoundShapingCuts final : QTextBlockUserData {
    FoundShapingCuts(QString paragraph, QList<qsizetype> cuts)
        : paragraph(std::move(paragraph))
        , cuts(std::move(cuts)) {}
    QString paragraph;
    QList<qsizetype> cuts;
};

// Where a paragraph's stretches between cuts start, after its first. `found`: the cuts found for
// another paragraph, if any; each of them before the first character where that paragraph and this
// one differ is this one's too (a cut depends only on the characters up to it), and the search goes
// on from the last of those: a streamed paragraph that grows is searched again only from near its
// old end. A cut starts a grapheme cluster, and clusters follow one another, so a finder that starts
// at one finds the boundaries that one over the whole paragraph would; a finder's every pass runs
// the system's Thai word breaker over all its text, whatever boundaries it is asked for.
QList<qsizetype> shapingCuts(QStringView paragraph, const FoundShapingCuts *found) {
    QList<qsizetype> cuts;
    if (paragraph.size() <= kShapingCutEvery)
        return cuts;
    if (found) {
        const QStringView before = found->paragraph;
        const qsizetype common = std::min(before.size(), paragraph.size());
        const qsizetype same =
            std::mismatch(before.begin(), before.begin() + common, paragraph.begin()).first - before.begin();
        for (const qsizetype cut : found->cuts) {
            if (cut >= same)
                break;
            cuts.append(cut);
        }
    }
    const qsizetype origin = cuts.isEmpty() ? 0 : cuts.last();
    const QStringView rest = paragraph.sliced(origin);
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, rest.data(), rest.size());
    const auto nextBoundary = [&] {
        const qsizetype boundary = graphemes.toNextBoundary();
        return boundary < 0 ? paragraph.size() : origin + boundary;
    };
    for (qsizetype from = origin + kShapingCutEvery; from < paragraph.size();
         from = cuts.last() + kShapingCutEvery) {
        graphemes.setPosition(from - origin);
        qsizetype cut = graphemes.isAtBoundary() ? from : nextBoundary();
        while (cut < paragraph.size() && !paragraph[cut - 1].isSpace() && cut < from + kShapingCutSlack)
            cut = nextBoundary();
        if (cut >= paragraph.size())
            break;
        cuts.append(cut);
    }
    return cuts;
}

// How a paragraph is written besides its characters: the characters that get a zero-width space
// before them, and its shaping cuts.
struct ParagraphCuts {
    QBitArray breaks;
    QList<qsizetype> shaping;
};

// Writes text at `offset` in its paragraph, with its breaks, each stretch between shaping cuts in its
// format.
void insertText(QTextCursor &cursor, QStringView text, qsizetype offset, const ParagraphCuts &cuts,
                const QTextCharFormat &format) {
    auto next = std::upper_bound(cuts.shaping.begin(), cuts.shaping.end(), offset);
    for (qsizetype from = offset, end = offset + text.size(); from < end;) {
        const qsizetype to = next == cuts.shaping.end() ? end : std::min(*next, end);
        QTextCharFormat stretchFormat = format;
        if ((next - cuts.shaping.begin()) % 2 == 1)
            stretchFormat.setProperty(kShapingCutProperty, true);
        const QString written = withBreaks(text.sliced(from - offset, to - from), cuts.breaks, from);
        if (format.fontItalic())
            insertItalicText(cursor, written, stretchFormat);
        else
            cursor.insertText(written, stretchFormat);
        if (next != cuts.shaping.end() && *next == to)
            ++next;
        from = to;
    }
}

// Writes characters of one run and one paragraph, at `offset` in their paragraph cut by `cuts`: each
// as an image for an inline image the views may draw, else as text.
void insertCharacters(QTextCursor &cursor, QStringView text, qsizetype offset, const ParagraphCuts &cuts,
                      const TextAttributes &a, const QTextCharFormat &format) {
    if (!a.inlineImage || a.inlineImage->source.scheme() != QLatin1String("image")) {
        insertText(cursor, text, offset, cuts, format);
        return;
    }
    const QTextImageFormat image = imageFormat(*a.inlineImage, format, cursor.document()->defaultFont());
    for (qsizetype i = 0; i < text.size(); ++i)
        cursor.insertImage(image);
}

} // namespace

bool hasLongRun(QStringView paragraph) {
    return !longRunBreaks(paragraph).isEmpty();
}

qsizetype textPosition(QStringView text, qsizetype position) {
    qsizetype written = 0; // the document position of the paragraph's next character
    for (qsizetype start = 0;;) {
        const qsizetype newline = text.indexOf(QLatin1Char('\n'), start);
        const qsizetype end = newline < 0 ? text.size() : newline;
        const QBitArray marks = longRunBreaks(text.sliced(start, end - start));
        if (marks.isEmpty()) {
            if (position <= written + end - start)
                return start + std::max<qsizetype>(position - written, 0);
            written += end - start;
        }
        for (qsizetype i = start; i < end && !marks.isEmpty(); ++i) {
            if (marks.testBit(i - start))
                ++written; // its zero-width space
            if (position <= written)
                return i;
            ++written;
        }
        if (position <= written || newline < 0)
            return end;
        ++written; // the paragraph break
        start = end + 1;
    }
}

QList<QuoteBar> quoteBars(const QTextDocument &document) {
    QList<QuoteBar> bars;
    QList<qsizetype> open; // per depth, the bar the quoted paragraphs so far extend
    QAbstractTextDocumentLayout *layout = document.documentLayout();
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block.length() <= 1)
            continue;
        const QList<qreal> indents = quoteIndents(block);
        const QRectF box = layout->blockBoundingRect(block);
        // A bar goes on along the paragraph when its quote's indent stays where it was.
        qsizetype kept = 0;
        while (kept < std::min(open.size(), indents.size()) &&
               bars.at(open.at(kept)).indent == indents.at(kept))
            ++kept;
        open.resize(kept);
        for (qsizetype depth = 0; depth < indents.size(); ++depth) {
            if (depth < open.size()) {
                QuoteBar &bar = bars[open.at(depth)];
                bar.height = box.bottom() - bar.top;
                continue;
            }
            bars.append({int(depth), indents.at(depth), box.top(), box.height(),
                         block.textDirection() == Qt::RightToLeft});
            open.append(bars.size() - 1);
        }
    }
    return bars;
}

qsizetype firstDifference(const StyledText &a, const StyledText &b) {
    const QList<TextRun> left = a.runs();
    const QList<TextRun> right = b.runs();
    qsizetype position = 0;
    for (qsizetype i = 0; i < std::min(left.size(), right.size()); ++i) {
        const TextRun &x = left.at(i);
        const TextRun &y = right.at(i);
        const bool sameAttributes = x.attributes == y.attributes || *x.attributes == *y.attributes;
        if (!sameAttributes)
            return position;
        const qsizetype common = std::min(x.text.size(), y.text.size());
        qsizetype k = 0;
        while (k < common && x.text.at(k) == y.text.at(k))
            ++k;
        if (k < x.text.size() || k < y.text.size())
            return position + k;
        position += k;
    }
    return position;
}

DocumentUpdate writeStyledText(QTextDocument &document, const StyledText &shown, const StyledText &text,
                               const LinkLook &look, LongRuns longRuns) {
    document.setUndoRedoEnabled(false);
    const qsizetype from = firstDifference(shown, text);
    if (from == shown.length() && from == text.length())
        return {document.characterCount() - 1, 0, 0};

    const QList<TextRun> runs = text.runs();
    const QString plain = text.plainText();
    // The paragraph the rewrite starts in, and where in the document the rewrite starts: a long run
    // before it in its paragraph holds the zero-width spaces it was given.
    qsizetype paragraphStart = from > 0 ? plain.lastIndexOf(QLatin1Char('\n'), from - 1) + 1 : 0;
    qsizetype documentFrom = from;
    if (longRuns == LongRuns::Breakable) {
        const QTextBlock block = document.findBlockByNumber(
            int(QStringView(plain).first(paragraphStart).count(QLatin1Char('\n'))));
        documentFrom =
            block.position() +
            writtenLength(block.text(), QStringView(plain).sliced(paragraphStart, from - paragraphStart));
    }

    const int charactersBefore = document.characterCount();
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    cursor.setPosition(int(documentFrom));
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();

    // The cuts of the paragraph that starts at `start`, the cursor's. A paragraph with a long run or
    // colour emoji keeps its shaped glyphs from its layout to its drawing: Qt drops them at the end of
    // a layout and shapes the paragraph again for the next frame, as long again as the layout, and
    // then keeps them anyway.
    const auto cutsOf = [&](qsizetype start) {
        const qsizetype end = plain.indexOf(QLatin1Char('\n'), start);
        const QStringView paragraph =
            QStringView(plain).sliced(start, (end < 0 ? plain.size() : end) - start);
        QTextBlock block = cursor.block();
        ParagraphCuts cuts{QBitArray(),
                           shapingCuts(paragraph, dynamic_cast<FoundShapingCuts *>(block.userData()))};
        block.setUserData(cuts.shaping.isEmpty() ? nullptr
                                                 : new FoundShapingCuts(paragraph.toString(), cuts.shaping));
        if (longRuns == LongRuns::Breakable)
            cuts.breaks = longRunBreaks(paragraph);
        if (!cuts.breaks.isEmpty() || holdsColourEmoji(paragraph))
            cursor.block().layout()->setCacheEnabled(true);
        return cuts;
    };
    ParagraphCuts cuts = cutsOf(paragraphStart);

    // The paragraph the rewrite starts in takes its layout from the new text: its markers and quote
    // tabs may have only just come.
    cursor.setBlockFormat(blockFormat(paragraphLayout(runs, runPosition(runs, paragraphStart))));
    qsizetype at = 0;
    for (qsizetype r = 0; r < runs.size(); ++r) {
        const TextRun &run = runs.at(r);
        const qsizetype end = at + run.text.size();
        if (end <= from) {
            at = end;
            continue;
        }
        const QTextCharFormat format = charFormat(*run.attributes, look);
        qsizetype position = std::max(at, from);
        QStringView rest = QStringView(run.text).sliced(position - at);
        at = end;
        while (!rest.isEmpty()) {
            const qsizetype lineEnd = rest.indexOf(QLatin1Char('\n'));
            insertCharacters(cursor, lineEnd < 0 ? rest : rest.first(lineEnd), position - paragraphStart,
                             cuts, *run.attributes, format);
            if (lineEnd < 0)
                break;
            rest = rest.sliced(lineEnd + 1);
            position += lineEnd + 1;
            const RunPosition next =
                rest.isEmpty() ? RunPosition{r + 1, 0} : RunPosition{r, run.text.size() - rest.size()};
            cursor.insertBlock(blockFormat(paragraphLayout(runs, next)), format);
            paragraphStart = position;
            cuts = cutsOf(paragraphStart);
        }
    }
    cursor.endEditBlock();
    return {documentFrom, charactersBefore - 1 - documentFrom, document.characterCount() - 1 - documentFrom};
}

} // namespace TVKMarkdown
