#pragma once
// The text-level rules of the compiler: text runs with their direction, inline code, the font
// traits of emphasis, strong and headings, strikethrough, and links. Internal to the module.
//
// Emphasis, strong emphasis and strikethrough do not restyle the text of their children: the walk
// hands the styles of the spans around a run to the run as it is made (InlineStyle flags), so
// styling stays linear in the text however deeply spans nest. Only a link's text is styled again
// after its custom parsers have seen it, with the spans outside the link.
#include "TVKMarkdown/MarkdownCompiler.h"

#include <array>

namespace TVKMarkdown::detail {

// The spans a run lies in; they add up.
enum InlineStyle : int { Plain = 0, Italic = 1, Bold = 2, Struck = 4 };

// Attribute objects made once per compile and shared by every run that uses them.
class StyleContext {
public:
    StyleContext(const MarkdownOptions &options, const QList<CustomLinkParser> &parsers);

    const MarkdownOptions &options;
    const QList<CustomLinkParser> &customLinkParsers;

    // Text of either direction, or inline code, under the spans in style.
    const SharedAttributes &text(bool rightToLeft, int style) const;
    const SharedAttributes &code(int style) const;
    const SharedAttributes &leftToRight() const { return text(false, Plain); }

private:
    enum Base { LeftToRight, RightToLeft, Code, BaseCount };
    const SharedAttributes &styled(Base base, int style) const;

    std::array<TextAttributes, BaseCount> bases_;
    mutable std::array<SharedAttributes, BaseCount * 8> styled_;
};

// A run of reply text, its direction found from its first strong character.
StyledText textRun(const StyleContext &context, QStringView text, int style = Plain);
// ASCII text has no right-to-left letters, so it needs no direction test.
StyledText textRun(const StyleContext &context, QLatin1String text, int style = Plain);
// Separators, breaks and markers' neighbours: always left to right.
StyledText plainRun(const StyleContext &context, QStringView text, int style = Plain);
StyledText inlineCode(const StyleContext &context, QStringView code, int style = Plain);

// Adds the spans in style to every run (text a link's custom parser returned, or a styled link).
void applyStyle(StyledText &text, int style);
// A heading's bold text style at the user's text scale (the options').
FontSpec headingFont(int level, qreal textScale);
void applyHeadingFont(StyledText &text, int level, qreal textScale);

// The link's text as the custom parsers or the link styling make it.
StyledText linkText(const StyleContext &context, const MarkdownLink &link, const StyledText &text);

// Reply text may name any scheme; only these open from a tap.
bool isAllowedLinkUrl(const QUrl &url);
// Images are fetched only over http(s).
bool isAllowedImageUrl(const QUrl &url);
// A destination as a URL, or nothing when it is empty or not a valid URL. Characters a URL may not
// hold are percent-encoded first, as cmark-gfm's own HTML output writes the destination (a space, a
// double quote, "<", ">", "[", "\", "]", "^", "`", "{", "|", "}" and control characters), and so is a
// "%" that starts no escape, which a browser would keep as it is.
std::optional<QUrl> urlFrom(const QString &destination);

} // namespace TVKMarkdown::detail
