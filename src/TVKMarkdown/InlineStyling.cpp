/*
 * Turns pieces of inline Markdown into styled text and decides which link and image addresses are
 * acceptable. StyleContext prepares base attributes for each text direction and for code, then
 * builds each combination with a style once and shares it among runs. The run functions pick from
 * that table, while applyStyle() and applyHeadingFont() alter text already styled. linkText()
 * offers a link to the custom parsers first and otherwise styles it itself, passing the
 * destination through urlFrom() and the scheme check.
 */
#include "TVKMarkdown/InlineStyling.h"

#include "TVKMarkdown/TextDirection.h"

namespace TVKMarkdown::detail {

namespace {

bool schemeIn(const QUrl &url, std::initializer_list<QLatin1String> schemes) {
    // The whole scheme has to match, ignoring case. A relative address has an empty scheme and so
    // matches none of those listed.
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

// Styles are flags that add up: existing font traits and strikethrough stay, and nothing is ever
// switched off. Text without a font gets the body font only when italic or bold needs one to
// change.
void addStyle(TextAttributes &attributes, int style) {
    if (style & (Italic | Bold)) {
        FontSpec font = attributes.font.value_or(FontSpec::preferred(TextStyle::Body));
        if (style & Italic)
            font.italic = true;
        if (style & Bold)
            font.weight = QFont::Bold;
        attributes.font = font;
    }
    if (style & Struck)
        attributes.strikethrough = true;
}

// The ASCII characters cmark-gfm's HTML output percent-encodes in a link destination.
bool isEncodedInHref(char16_t c) {
    if (c < 0x20 || c == 0x7F)
        return true;
    // The percent sign is missing here on purpose of the split: urlFrom() judges it by the
    // characters after it.
    switch (c) {
    case u' ':
    case u'"':
    case u'<':
    case u'>':
    case u'[':
    case u'\\':
    case u']':
    case u'^':
    case u'`':
    case u'{':
    case u'|':
    case u'}':
        return true;
    default:
        return false;
    }
}

bool isHexDigit(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
}

// Writes one byte as two hex digits, so it suits ASCII only: a space (0x20) becomes "%20".
void appendPercentEncoded(QString &out, char16_t c) {
    static const char hex[] = "0123456789ABCDEF";
    out += QLatin1Char('%');
    out += QLatin1Char(hex[(c >> 4) & 0xF]);
    out += QLatin1Char(hex[c & 0xF]);
}

} // namespace

StyleContext::StyleContext(const MarkdownOptions &options, const QList<CustomLinkParser> &parsers)
    : options(options)
    , customLinkParsers(parsers) {
    bases_[LeftToRight] = baseAttributes(options, false);
    bases_[RightToLeft] = baseAttributes(options, true);
    // Code takes the left-to-right attributes whatever its content, with a monospaced font one
    // pixel smaller: 16 becomes 15.
    bases_[Code] = bases_[LeftToRight];
    bases_[Code].font = FontSpec::monospacedSystem(options.font.pixelSize - 1);
}

const SharedAttributes &StyleContext::styled(Base base, int style) const {
    // Each base has eight neighbouring slots, one for each combination of the three flags, so base
    // 1 with style 3 uses slot 11. A style of 8 or more would reach into the next base's slots.
    SharedAttributes &slot = styled_[size_t(base * 8 + style)];
    if (!slot) {
        TextAttributes attributes = bases_[base];
        addStyle(attributes, style);
        slot = std::make_shared<const TextAttributes>(std::move(attributes));
    }
    return slot;
}

const SharedAttributes &StyleContext::text(bool rightToLeft, int style) const {
    return styled(rightToLeft ? RightToLeft : LeftToRight, style);
}

const SharedAttributes &StyleContext::code(int style) const {
    return styled(Code, style);
}

StyledText textRun(const StyleContext &context, QStringView text, int style) {
    // Direction is judged for this run alone, and the option that disables detection makes every
    // run left to right.
    const bool rtl = !context.options.disableRTLDetection && isRightToLeft(text);
    return StyledText(text, context.text(rtl, style));
}

StyledText textRun(const StyleContext &context, QLatin1String text, int style) {
    StyledText run;
    // No detection is needed, as Latin-1 has no right-to-left letters.
    run.append(text, context.text(false, style));
    return run;
}

StyledText plainRun(const StyleContext &context, QStringView text, int style) {
    return StyledText(text, context.text(false, style));
}

StyledText inlineCode(const StyleContext &context, QStringView code, int style) {
    return StyledText(code, context.code(style));
}

void applyStyle(StyledText &text, int style) {
    if (style != Plain)
        text.transformAttributes([style](TextAttributes &a) { addStyle(a, style); });
}

FontSpec headingFont(int level, qreal textScale) {
    static constexpr TextStyle styles[] = {TextStyle::Title1, TextStyle::Title2, TextStyle::Title3,
                                           TextStyle::Headline, TextStyle::Subheadline};
    // Levels 1 to 5 index the table from zero, so level 2 gives Title2. Level 6 and any value out
    // of range fall back to Footnote, which also keeps the index within bounds.
    FontSpec font =
        FontSpec::preferred(level >= 1 && level <= 5 ? styles[level - 1] : TextStyle::Footnote, textScale);
    font.weight = QFont::Bold;
    return font;
}

void applyHeadingFont(StyledText &text, int level, qreal textScale) {
    const FontSpec font = headingFont(level, textScale);
    // Replaces the whole font of every run, including italic or monospaced ones, but leaves
    // colours, links and strikethrough alone.
    text.transformAttributes([&font](TextAttributes &a) { a.font = font; });
}

std::optional<QUrl> urlFrom(const QString &destination) {
    if (destination.isEmpty())
        return std::nullopt;
    const auto encodedAt = [&destination](qsizetype i) {
        const QChar c = destination.at(i);
        if (c != QLatin1Char('%'))
            return isEncodedInHref(c.unicode());
        // A percent sign is kept only before two hex digits, so existing escapes aren't encoded
        // twice. "a b%20c%zz" becomes "a%20b%20c%25zz", and a final "50%" becomes "50%25".
        const bool startsEscape = i + 2 < destination.size() && isHexDigit(destination.at(i + 1)) &&
                                  isHexDigit(destination.at(i + 2));
        return !startsEscape;
    };
    qsizetype first = 0;
    while (first < destination.size() && !encodedAt(first))
        ++first;
    // Most destinations need nothing encoded and are parsed as they are, without a copy.
    QString encoded = first == destination.size() ? destination : destination.first(first);
    if (first < destination.size()) {
        // Each escape adds two characters, so the spare eight cover four of them before the string
        // has to grow.
        encoded.reserve(destination.size() + 8);
        for (qsizetype i = first; i < destination.size(); ++i) {
            if (encodedAt(i))
                appendPercentEncoded(encoded, destination.at(i).unicode());
            else
                encoded += destination.at(i);
        }
    }
    // Strict mode rejects a malformed address instead of repairing it, which is why stray
    // characters are encoded first.
    QUrl url(encoded, QUrl::StrictMode);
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
    // A parser's answer is returned with its own look, without the link colour or underline. An
    // address with a refused scheme is removed from it, but the text stays.
    if (replaced) {
        replaced->transformAttributes([](TextAttributes &a) {
            if (a.link && !isAllowedParserLinkUrl(*a.link))
                a.link.reset();
        });
        return *replaced;
    }

    // A missing, empty or invalid destination leaves no URL. Such a link passes the scheme check
    // and still gets the link's look below, only without an address to open.
    const std::optional<QUrl> url = link.destination ? urlFrom(*link.destination) : std::nullopt;
    if (url && !isAllowedLinkUrl(*url))
        return text; // a link to another scheme reads as plain text
    StyledText styled = text;
    const QColor colour = context.options.linkColor.value_or(systemBlue());
    const auto underline = context.options.linkUnderlineStyle;
    // Colour and underline are overwritten on every run, while fonts are kept, so bold or code
    // inside a link remains visible.
    styled.transformAttributes([&](TextAttributes &a) {
        a.foregroundColor = colour;
        a.underline = underline;
        if (url)
            a.link = url;
    });
    return styled;
}

} // namespace TVKMarkdown::detail
