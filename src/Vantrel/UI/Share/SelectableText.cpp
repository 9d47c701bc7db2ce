/*
 * Flattens compiled Markdown into one StyledText and moves it into and out of text documents. A
 * whole message is compiled and its items go one by one through the single-item overload, which
 * passes text on and builds tables and code itself. fillDocument writes the result with breakable
 * long runs for the view, and copiedSelection maps positions of that document back to the text.
 * The text given to copiedSelection must therefore be the one the document was filled with.
 */
#include "Vantrel/UI/Share/SelectableText.h"

#include "TVKMarkdown/Views/StyledTextDocument.h"

#include <QFontMetricsF>
#include <QMimeData>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include <algorithm>

namespace Vantrel {
namespace {

using TVKMarkdown::FontSpec;
using TVKMarkdown::StyledText;
using TVKMarkdown::TextAttributes;
using TVKMarkdown::TextStyle;

// Used for the view's document and for the copy alike, so links look the same in the copied HTML
// as on screen.
const TVKMarkdown::LinkLook kLinkLook{TVKMarkdown::systemBlue(), std::nullopt};

TextAttributes attributes(FontSpec font, const QColor &color) {
    TextAttributes result;
    result.font = std::move(font);
    result.foregroundColor = color;
    return result;
}

// Each cell as the table view shows it: inline code without its backquotes.
QStringList shownTexts(const QList<TVKMarkdown::MarkdownTable::Cell> &cells) {
    QStringList texts;
    for (const auto &cell : cells)
        texts << cell.shownText();
    return texts;
}

// A tab stop after each column but the last, at the end of its widest cell and a gap, so every
// row's cells stand under their header. The default stops, every 80 pixels, would carry a cell wider
// than that past the next column's start, and that column would read as blank in its row.
QList<TVKMarkdown::TabStop> columnStops(const QStringList &head, const QList<QStringList> &rows,
                                        const FontSpec &headerFont, const FontSpec &bodyFont) {
    // Header and body are measured apart, as the same words differ in width between the bold and
    // the regular font.
    const QFontMetricsF headerMetrics(headerFont.toFont());
    const QFontMetricsF bodyMetrics(bodyFont.toFont());
    const auto widest = [](const QFontMetricsF &metrics, const QString &text) {
        qreal width = 0;
        // A cell with line breaks counts by its widest line, not by the sum of its lines.
        for (const QStringView line : QStringView(text).split(QLatin1Char('\n')))
            width = std::max(width, metrics.horizontalAdvance(line.toString()));
        return width;
    };
    const qreal gap = bodyFont.pixelSize;
    QList<TVKMarkdown::TabStop> stops;
    qreal end = 0;
    // Stops add up from the left: with widest cells of 40 and 60 and a gap of 17, they lie at 57
    // and 134. A head of three columns gives two stops; one of a single column, or an empty one,
    // gives none.
    for (qsizetype column = 0; column + 1 < head.size(); ++column) {
        qreal width = widest(headerMetrics, head.at(column));
        for (const QStringList &row : rows) {
            // A row may have fewer cells than the head; it then has no say in the width of the
            // columns it lacks.
            if (column < row.size())
                width = std::max(width, widest(bodyMetrics, row.at(column)));
        }
        end += width + gap;
        stops.append({end, TVKMarkdown::TabAlignment::Left});
    }
    return stops;
}

StyledText tableText(const TVKMarkdown::MarkdownTable &table, const SelectableTextLook &look) {
    const QStringList head = shownTexts(table.head.cells);
    QList<QStringList> rows;
    QStringList lines;
    for (const auto &row : table.body.rows) {
        rows << shownTexts(row.cells);
        lines << rows.constLast().join(QLatin1Char('\t'));
    }
    const FontSpec body = FontSpec::preferred(TextStyle::Body, look.textScale);
    FontSpec header = body;
    header.weight = QFont::Bold;
    TVKMarkdown::ParagraphStyle columns;
    // Header and body get the same stops; separate ones would let the columns drift apart between
    // the two.
    columns.tabStops = columnStops(head, rows, header, body);
    TextAttributes headerAttributes = attributes(header, look.label);
    headerAttributes.paragraphStyle = columns;
    TextAttributes bodyAttributes = attributes(body, look.label);
    bodyAttributes.paragraphStyle = columns;
    StyledText text(head.join(QLatin1Char('\t')), headerAttributes);
    text.append(StyledText(u"\n", TextAttributes{}));
    text.append(StyledText(lines.join(QLatin1Char('\n')), bodyAttributes));
    return text;
}

StyledText codeText(const TVKMarkdown::MarkdownCode &code, const SelectableTextLook &look) {
    const FontSpec font =
        FontSpec::monospacedSystem(FontSpec::preferred(TextStyle::Subheadline, look.textScale).pixelSize);
    return StyledText(code.code, attributes(font, look.label));
}

} // namespace

std::optional<StyledText> selectableText(const TVKMarkdown::MarkdownItem &item,
                                         const SelectableTextLook &look) {
    return std::visit(
        [&look](const auto &value) -> std::optional<StyledText> {
            using T = std::decay_t<decltype(value)>;
            // if constexpr compiles only the branch that fits each item type. A StyledText passes
            // unchanged because the compiler has already applied the look to it; a type without a
            // branch of its own gives nothing.
            if constexpr (std::is_same_v<T, StyledText>)
                return value;
            else if constexpr (std::is_same_v<T, TVKMarkdown::MarkdownTable>)
                return tableText(value, look);
            else if constexpr (std::is_same_v<T, TVKMarkdown::MarkdownCode>)
                return codeText(value, look);
            else
                return std::nullopt;
        },
        item.value);
}

StyledText selectableText(const TVKMarkdown::MarkdownContent &content, const SelectableTextLook &look) {
    if (content.kind == TVKMarkdown::MarkdownContent::Kind::PlainText)
        return StyledText(content.text,
                          attributes(FontSpec::preferred(TextStyle::Body, look.textScale), look.label));

    // Scale, colour and direction switch go in before compiling, as text items are not restyled
    // afterwards.
    TVKMarkdown::MarkdownOptions options = TVKMarkdown::MarkdownOptions::atTextScale(look.textScale);
    options.textColor = look.label;
    options.disableRTLDetection = look.disableRTLDetection;
    const TVKMarkdown::MarkdownCompiler compiler(look.linkParsers);
    const TVKMarkdown::MarkdownResult result = compiler.result(content.text, options);
    StyledText text;
    bool first = true;
    for (qsizetype i = 0; i < result.size(); ++i) {
        const auto itemText = selectableText(result.at(i), look);
        // A skipped item adds no separator either: text, image, text gives one blank line between
        // the two texts. The flag, rather than the index, decides on the separator, so a message
        // that starts with an image does not start with a blank line.
        if (!itemText)
            continue;
        if (!first)
            text.append(StyledText(u"\n\n", TextAttributes{}));
        text.append(*itemText);
        first = false;
    }
    return text;
}

void fillDocument(QTextDocument &document, const StyledText &text) {
    document.clear();
    TVKMarkdown::writeStyledText(document, StyledText(), text, kLinkLook, TVKMarkdown::LongRuns::Breakable);
}

std::unique_ptr<QMimeData> copiedSelection(const StyledText &text, qsizetype from, qsizetype to) {
    const QString plain = text.plainText();
    // The ends are put in order first, so a backward selection copies the same as a forward one,
    // then mapped from the view's positions to the text's.
    const qsizetype start = TVKMarkdown::textPosition(plain, std::min(from, to));
    const qsizetype end = TVKMarkdown::textPosition(plain, std::max(from, to));
    // A scratch document written without breakable runs, so that start and end, which index the
    // plain text, select the same characters here for the HTML.
    QTextDocument exact;
    TVKMarkdown::writeStyledText(exact, StyledText(), text, kLinkLook);
    QTextCursor selection(&exact);
    selection.setPosition(int(start));
    selection.setPosition(int(end), QTextCursor::KeepAnchor);
    auto data = std::make_unique<QMimeData>();
    data->setHtml(QTextDocumentFragment(selection).toHtml());
    data->setText(plain.sliced(start, end - start));
    return data;
}

} // namespace Vantrel
