/*
 * Fills in the options for a text scale and turns options into the attributes of plain text.
 */
#include "TVKMarkdown/MarkdownOptions.h"

namespace TVKMarkdown {

MarkdownOptions MarkdownOptions::atTextScale(qreal textScale) {
    MarkdownOptions options;
    options.textScale = textScale;
    // Both fonts take the scale here; the stored textScale does not resize them later, so changing
    // it alone leaves body and table text as they were.
    options.font = FontSpec::preferred(TextStyle::Body, textScale);
    options.tableFont = FontSpec::preferred(TextStyle::Caption1, textScale);
    return options;
}

QColor systemBlue() {
    return QColor(0, 122, 255);
}

TextAttributes baseAttributes(const MarkdownOptions &options, bool rightToLeft) {
    ParagraphStyle paragraph;
    paragraph.lineHeightMultiple = options.lineHeightMultiple;
    // Left-to-right text keeps ParagraphStyle's own defaults for alignment and direction.
    if (rightToLeft) {
        paragraph.alignment = TextAlignment::Right;
        paragraph.baseWritingDirection = WritingDirection::RightToLeft;
    }
    TextAttributes attributes;
    attributes.font = options.font;
    attributes.paragraphStyle = paragraph;
    attributes.foregroundColor = options.textColor;
    attributes.kern = options.kern;
    return attributes;
}

} // namespace TVKMarkdown
