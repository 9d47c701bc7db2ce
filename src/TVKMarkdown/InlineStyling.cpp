#include "TVKMarkdown/InlineStyling.h"

#include "TVKMarkdown/TextDirection.h"

namespace TVKMarkdown::detail {

namespace {

bool schemeIn(const QUrl &url, std::initializer_list<QLatin1String> schemes) {
    const QString scheme = url.scheme().toLower();
    for (const auto &allowed : schemes) {
        if (scheme == allowed)
            return true;
    }
    return false;
}

// Citation links of the message display point at data: URLs; their parser keeps them. Any other
// link a parser returns obeys the same schemes as the compiler's own links.
bool isAllowedParserLinkUrl(const QUrl &url) {
    return isAllowedLinkUrl(url) || schemeIn(url, {QLatin1String("data")});
}

} // namespace

StyleContext::StyleContext(const MarkdownOptions &options, const QList<CustomLinkParser> &parsers)
    : options(options),
      customLinkParsers(parsers),
      leftToRight(std::make_shared<const TextAttributes>(baseAttributes(options, false))),
      rightToLeft(std::make_shared<const TextAttributes>(baseAttributes(options, true))) {}

StyledText textRun(const StyleContext &context, const QString &text) {
    const bool rtl = !context.options.disableRTLDetection && isRightToLeft(text);
    return StyledText(text, rtl ? context.rightToLeft : context.leftToRight);
}

StyledText plainRun(const StyleContext &context, const QString &text) {
    return StyledText(text, context.leftToRight);
}

StyledText inlineCode(const StyleContext &context, const QString &code) {
    TextAttributes attributes = *context.leftToRight;
    attributes.font = FontSpec::monospacedSystem(context.options.font.pointSize - 1);
    return StyledText(code, attributes);
}

void applyItalic(StyledText &text) {
    text.transformAttributes([](TextAttributes &a) {
        FontSpec font = a.font.value_or(FontSpec::preferred(TextStyle::Body));
        font.italic = true;
        a.font = font;
    });
}

void applyBold(StyledText &text) {
    text.transformAttributes([](TextAttributes &a) {
        FontSpec font = a.font.value_or(FontSpec::preferred(TextStyle::Body));
        font.weight = QFont::Bold;
        a.font = font;
    });
}

void applyStrikethrough(StyledText &text) {
    text.transformAttributes([](TextAttributes &a) { a.strikethrough = true; });
}

FontSpec headingFont(int level) {
    static constexpr TextStyle styles[] = {TextStyle::Title1, TextStyle::Title2, TextStyle::Title3,
                                           TextStyle::Headline, TextStyle::Subheadline};
    FontSpec font = FontSpec::preferred(level >= 1 && level <= 5 ? styles[level - 1] : TextStyle::Footnote);
    font.weight = QFont::Bold;
    return font;
}

void applyHeadingFont(StyledText &text, int level) {
    const FontSpec font = headingFont(level);
    text.transformAttributes([&font](TextAttributes &a) { a.font = font; });
}

std::optional<QUrl> urlFrom(const QString &destination) {
    if (destination.isEmpty())
        return std::nullopt;
    QUrl url(destination, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

bool isAllowedLinkUrl(const QUrl &url) {
    return schemeIn(url, {QLatin1String("http"), QLatin1String("https"), QLatin1String("mailto")});
}

bool isAllowedImageUrl(const QUrl &url) {
    return schemeIn(url, {QLatin1String("http"), QLatin1String("https")}) && !url.host().isEmpty();
}

StyledText linkText(const StyleContext &context, const MarkdownLink &link, const StyledText &text) {
    std::optional<StyledText> replaced;
    for (const auto &parser : context.customLinkParsers) {
        // Every parser is called, also after an earlier one answered; the first answer wins.
        auto answer = parser(link, text, context.options);
        if (answer && !replaced)
            replaced = std::move(answer);
    }
    if (replaced) {
        replaced->transformAttributes([](TextAttributes &a) {
            if (a.link && !isAllowedParserLinkUrl(*a.link))
                a.link.reset();
        });
        return *replaced;
    }

    const std::optional<QUrl> url = link.destination ? urlFrom(*link.destination) : std::nullopt;
    if (url && !isAllowedLinkUrl(*url))
        return text; // a link to another scheme reads as plain text
    StyledText styled = text;
    const QColor colour = context.options.linkColor.value_or(systemBlue());
    const auto underline = context.options.linkUnderlineStyle;
    styled.transformAttributes([&](TextAttributes &a) {
        a.foregroundColor = colour;
        a.underline = underline;
        if (url)
            a.link = url;
    });
    return styled;
}

} // namespace TVKMarkdown::detail
