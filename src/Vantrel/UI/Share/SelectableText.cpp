#include "Vantrel/UI/Share/SelectableText.h"

#include "TVKMarkdown/Views/StyledTextDocument.h"

#include <QTextDocument>

namespace Vantrel {
namespace {

using TVKMarkdown::FontSpec;
using TVKMarkdown::StyledText;
using TVKMarkdown::TextAttributes;
using TVKMarkdown::TextStyle;

TextAttributes attributes(FontSpec font, const QColor &color) {
    TextAttributes result;
    result.font = std::move(font);
    result.foregroundColor = color;
    return result;
}

StyledText tableText(const TVKMarkdown::MarkdownTable &table, const SelectableTextLook &look) {
    auto cellsLine = [](const QList<TVKMarkdown::MarkdownTable::Cell> &cells) {
        QStringList texts;
        for (const auto &cell : cells)
            texts << cell.text;
        return texts.join(QLatin1Char('\t'));
    };
    QStringList rows;
    for (const auto &row : table.body.rows)
        rows << cellsLine(row.cells);
    const FontSpec body = FontSpec::preferred(TextStyle::Body, look.textScale);
    FontSpec header = body;
    header.weight = QFont::Bold;
    StyledText text(cellsLine(table.head.cells), attributes(header, look.label));
    text.append(StyledText(u"\n", TextAttributes{}));
    text.append(StyledText(rows.join(QLatin1Char('\n')), attributes(body, look.label)));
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

    TVKMarkdown::MarkdownOptions options = TVKMarkdown::MarkdownOptions::atTextScale(look.textScale);
    options.textColor = look.label;
    options.disableRTLDetection = look.disableRTLDetection;
    const TVKMarkdown::MarkdownCompiler compiler(look.linkParsers);
    const TVKMarkdown::MarkdownResult result = compiler.result(content.text, options);
    StyledText text;
    bool first = true;
    for (qsizetype i = 0; i < result.size(); ++i) {
        const auto itemText = selectableText(result.at(i), look);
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
    TVKMarkdown::writeStyledText(document, StyledText(), text, {TVKMarkdown::systemBlue(), std::nullopt});
}

} // namespace Vantrel
