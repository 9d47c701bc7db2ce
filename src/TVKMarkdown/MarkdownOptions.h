#pragma once
// MarkdownOptions: every setting that shapes rendered Markdown, and the base attributes that the
// compiler puts on every run of text before any Markdown styling.
#include "TVKMarkdown/StyledText.h"

#include <QColor>
#include <QMarginsF>

#include <optional>

namespace TVKMarkdown {

enum class LineBreakMode {
    WordWrapping = 0,
    CharWrapping,
    Clipping,
    TruncatingHead,
    TruncatingTail,
    TruncatingMiddle
};

struct MarkdownOptions {
    // The user's text scale, at which headings take their text styles; the fonts below are taken as
    // they are, already scaled. Options made by atTextScale, as the design system's Typography makes
    // them from the scale QML's labels read, have all three at one scale.
    qreal textScale = 1.0;
    FontSpec font = FontSpec::preferred(TextStyle::Body);
    FontSpec tableFont = FontSpec::preferred(TextStyle::Caption1);
    std::optional<qreal> kern;
    LineBreakMode lineBreakMode = LineBreakMode::WordWrapping;
    qreal lineHeightMultiple = 1.0;
    std::optional<QColor> linkColor;
    std::optional<UnderlineStyle> linkUnderlineStyle;
    int maxLines = 0; // 0: no limit
    std::optional<qreal> maxImageWidth;
    std::optional<QColor> textColor;
    std::optional<QMarginsF> insets;
    std::optional<QMarginsF> tableInsets;
    std::optional<QColor> contentBackground;
    std::optional<QColor> codeBackground;
    std::optional<qreal> contentCornerRadius;
    std::optional<qreal> interContentCornerRadius;
    qreal interContentSpacing = 2.0;
    bool disableRTLDetection = false;

    bool operator==(const MarkdownOptions &) const = default;

    // The default options with the body, table and heading fonts at a text scale.
    static MarkdownOptions atTextScale(qreal textScale);
};

// The system's link colour when the options name none.
QColor systemBlue();

// Font, paragraph style (line height multiple; right alignment and right-to-left direction for
// right-to-left text), text colour and kern of plain text.
TextAttributes baseAttributes(const MarkdownOptions &options, bool rightToLeft);

} // namespace TVKMarkdown
