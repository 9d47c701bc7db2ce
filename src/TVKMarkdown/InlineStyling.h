#pragma once
// The text-level rules of the compiler: text runs with their direction, inline code, the font
// traits of emphasis, strong and headings, strikethrough, and links. Internal to the module.
#include "TVKMarkdown/MarkdownCompiler.h"

namespace TVKMarkdown::detail {

// Attribute objects made once per compile and shared by every run that uses them.
struct StyleContext {
    explicit StyleContext(const MarkdownOptions &options, const QList<CustomLinkParser> &parsers);

    const MarkdownOptions &options;
    const QList<CustomLinkParser> &customLinkParsers;
    SharedAttributes leftToRight;
    SharedAttributes rightToLeft;
};

StyledText textRun(const StyleContext &context, const QString &text);
// Separators, breaks and markers' neighbours: always left to right.
StyledText plainRun(const StyleContext &context, const QString &text);
StyledText inlineCode(const StyleContext &context, const QString &code);

void applyItalic(StyledText &text);
void applyBold(StyledText &text);
void applyStrikethrough(StyledText &text);
FontSpec headingFont(int level);
void applyHeadingFont(StyledText &text, int level);

// The link's text as the custom parsers or the link styling make it.
StyledText linkText(const StyleContext &context, const MarkdownLink &link, const StyledText &text);

// Reply text may name any scheme; only these open from a tap.
bool isAllowedLinkUrl(const QUrl &url);
// Images are fetched only over http(s).
bool isAllowedImageUrl(const QUrl &url);
// A destination as a URL, or nothing when it is empty or not a valid URL.
std::optional<QUrl> urlFrom(const QString &destination);

} // namespace TVKMarkdown::detail
