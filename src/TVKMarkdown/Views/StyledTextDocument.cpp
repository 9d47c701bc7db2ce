#include "TVKMarkdown/Views/StyledTextDocument.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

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
    if (a.quoteDepth)
        format.setProperty(kQuoteDepthProperty, *a.quoteDepth);
    if (a.link) {
        format.setAnchor(true);
        format.setAnchorHref(a.link->toString(QUrl::FullyEncoded));
    }
    return format;
}

QTextBlockFormat blockFormat(const TextAttributes *a) {
    QTextBlockFormat format;
    if (!a || !a->paragraphStyle)
        return format;
    const ParagraphStyle &style = *a->paragraphStyle;
    if (style.lineHeightMultiple != 1.0)
        format.setLineHeight(style.lineHeightMultiple * 100, QTextBlockFormat::ProportionalHeight);
    // Absolute: a right-to-left block stays on the right, and a left one on the left, whatever the
    // block's direction.
    if (style.alignment == TextAlignment::Right)
        format.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
    else if (style.alignment == TextAlignment::Left)
        format.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    if (style.baseWritingDirection == WritingDirection::RightToLeft)
        format.setLayoutDirection(Qt::RightToLeft);
    else if (style.baseWritingDirection == WritingDirection::LeftToRight)
        format.setLayoutDirection(Qt::LeftToRight);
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

// Writes characters of one run and one paragraph: each as an image for an inline image the views
// may draw, else as text.
void insertCharacters(QTextCursor &cursor, QStringView text, const TextAttributes &a,
                      const QTextCharFormat &format) {
    if (!a.inlineImage || a.inlineImage->source.scheme() != QLatin1String("image")) {
        cursor.insertText(text.toString(), format);
        return;
    }
    const QTextImageFormat image = imageFormat(*a.inlineImage, format, cursor.document()->defaultFont());
    for (qsizetype i = 0; i < text.size(); ++i)
        cursor.insertImage(image);
}

// The attributes at a position of a text (the last run's past its end); none for an empty text.
const TextAttributes *attributesAt(const QList<TextRun> &runs, qsizetype position) {
    qsizetype at = 0;
    for (const auto &run : runs) {
        at += run.text.size();
        if (position < at)
            return run.attributes.get();
    }
    return runs.isEmpty() ? nullptr : runs.last().attributes.get();
}

} // namespace

QList<QuoteBar> quoteBars(const QTextDocument &document) {
    QList<QuoteBar> bars;
    QList<qsizetype> open; // per depth, the bar the quoted paragraphs so far extend
    QAbstractTextDocumentLayout *layout = document.documentLayout();
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block.length() <= 1)
            continue;
        // The quote tabs at the paragraph's start, one per depth; a quote that starts a list item
        // has its tab after the item's marker, which starts with a tab too.
        int depths = 0;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (!it.fragment().text().startsWith(QLatin1Char('\t')))
                break;
            if (format.hasProperty(kQuoteDepthProperty))
                depths = std::max(depths, format.intProperty(kQuoteDepthProperty) + 1);
        }
        const QRectF box = layout->blockBoundingRect(block);
        open.resize(std::min(open.size(), qsizetype(depths)));
        for (int depth = 0; depth < depths; ++depth) {
            if (depth < open.size()) {
                QuoteBar &bar = bars[open.at(depth)];
                bar.height = box.bottom() - bar.top;
                continue;
            }
            bars.append({depth, box.top(), box.height(), block.textDirection() == Qt::RightToLeft});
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
                               const LinkLook &look) {
    document.setUndoRedoEnabled(false);
    DocumentUpdate update;
    update.from = firstDifference(shown, text);
    update.removed = shown.length() - update.from;
    update.inserted = text.length() - update.from;
    if (update.isEmpty())
        return update;

    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    cursor.setPosition(int(update.from));
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();

    const QList<TextRun> runs = text.runs();
    // A paragraph takes its style from its first character; a paragraph the rewrite starts takes the
    // new one.
    if (cursor.atBlockStart())
        cursor.setBlockFormat(blockFormat(attributesAt(runs, update.from)));
    qsizetype at = 0;
    for (qsizetype r = 0; r < runs.size(); ++r) {
        const TextRun &run = runs.at(r);
        const qsizetype end = at + run.text.size();
        if (end <= update.from) {
            at = end;
            continue;
        }
        const QTextCharFormat format = charFormat(*run.attributes, look);
        QStringView rest = QStringView(run.text).mid(std::max<qsizetype>(0, update.from - at));
        at = end;
        while (!rest.isEmpty()) {
            const qsizetype lineEnd = rest.indexOf(QLatin1Char('\n'));
            insertCharacters(cursor, lineEnd < 0 ? rest : rest.left(lineEnd), *run.attributes, format);
            if (lineEnd < 0)
                break;
            // The next paragraph's style is that of its first character.
            const TextAttributes *next = lineEnd + 1 < rest.size() || r + 1 == runs.size()
                                             ? run.attributes.get()
                                             : runs.at(r + 1).attributes.get();
            cursor.insertBlock(blockFormat(next), format);
            rest = rest.mid(lineEnd + 1);
        }
    }
    cursor.endEditBlock();
    return update;
}

} // namespace TVKMarkdown
