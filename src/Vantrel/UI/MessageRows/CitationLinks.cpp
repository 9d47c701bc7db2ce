/*
 * Recognises citations in the text of Markdown links and replaces each with one inline image.
 * parseLink, handed out through parsers(), runs parse, picks the symbol and has imageSource pack
 * colour and symbol into an image address. imageRequest unpacks the same id when the image is
 * drawn, so the two must change together. A citation whose address is a data URL gets the
 * exclamation mark and no link.
 */
#include "Vantrel/UI/MessageRows/CitationLinks.h"

#include "Styleguide/NamedColors.h"
#include "Styleguide/Symbols.h"

#include <QRegularExpression>

namespace Vantrel::CitationLinks {

namespace {

const QString exclamationSymbol = QStringLiteral("exclamationmark.circle.fill");

bool isData(const Citation &citation) {
    return citation.url && citation.url->scheme().compare(QLatin1String("data"), Qt::CaseInsensitive) == 0;
}

// The glyph cut out of the disc of a symbol with an image: "!" or the number, named as the symbols
// are ("12.circle.fill", never "012" or digits of another script).
std::optional<QString> glyphOf(const QString &symbol) {
    if (symbol == exclamationSymbol)
        return QStringLiteral("!");
    const auto number = Styleguide::circledNumber(symbol);
    if (!number || !symbol.startsWith(QString::number(*number) + u'.'))
        return std::nullopt;
    return QString::number(*number);
}

} // namespace

std::optional<Citation> parse(const QString &linkText, const std::optional<QString> &destination) {
    // Compiled once; matching is const and so safe from the compiler's worker threads.
    static const QRegularExpression pattern(QStringLiteral("tvk_citation:(\\d+)"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    // The pattern is not anchored, so the marker may stand anywhere in the text, and the first one
    // counts.
    const auto match = pattern.match(linkText);
    if (!match.hasMatch())
        return std::nullopt;
    // The digits stay text as written: "012" keeps its zero, and glyphOf later refuses its symbol.
    Citation citation{match.captured(1), std::nullopt};
    if (destination && !destination->isEmpty()) {
        const QUrl url(*destination, QUrl::StrictMode);
        // An address that fails strict parsing is dropped, but the citation still shows its
        // number, without a link.
        if (url.isValid())
            citation.url = url;
    }
    return citation;
}

QString symbolName(const Citation &citation) {
    return isData(citation) ? exclamationSymbol : citation.number + QStringLiteral(".circle.fill");
}

std::optional<QUrl> imageSource(const QString &symbol, const QColor &color) {
    if (!glyphOf(symbol))
        return std::nullopt;
    // Opaque red becomes "ffff0000" ahead of the symbol. The leading "#" is cut because it would
    // start the URL's fragment.
    return QUrl(
        QStringLiteral("image://%1/%2/%3").arg(imageProvider, color.name(QColor::HexArgb).mid(1), symbol));
}

std::optional<ImageRequest> imageRequest(const QString &id) {
    const qsizetype slash = id.indexOf(u'/');
    // The colour is exactly eight hex digits, alpha first, so the slash must be at index 8; an id
    // without a slash gives -1 and fails here too.
    if (slash != 8)
        return std::nullopt;
    bool ok = false;
    const QRgb rgba = id.left(slash).toUInt(&ok, 16);
    const auto glyph = glyphOf(id.mid(slash + 1));
    if (!ok || !glyph)
        return std::nullopt;
    return ImageRequest{*glyph, QColor::fromRgba(rgba)};
}

std::optional<TVKMarkdown::StyledText> parseLink(const TVKMarkdown::MarkdownLink &link,
                                                 const TVKMarkdown::StyledText &text,
                                                 const TVKMarkdown::MarkdownOptions &options) {
    const auto citation = parse(text.plainText(), link.destination);
    if (!citation)
        return std::nullopt;
    // The image takes the size of the text it stands in for.
    TVKMarkdown::TextAttributes attributes;
    const auto runs = text.runs();
    if (!runs.isEmpty())
        attributes = *runs.first().attributes;
    const QColor tint = options.textColor.value_or(Styleguide::namedColor(u"Label", false));
    const auto source = imageSource(symbolName(*citation), tint);
    // A symbol that cannot be drawn leaves the source empty, while the number is still passed
    // along.
    attributes.inlineImage = TVKMarkdown::InlineImage{source.value_or(QUrl()), citation->number};
    attributes.link = isData(*citation) ? std::nullopt : citation->url;
    // The object replacement character is the single character that carries the image and link
    // attributes in place of the link's text.
    return TVKMarkdown::StyledText(u"\uFFFC", attributes);
}

const QList<TVKMarkdown::CustomLinkParser> &parsers() {
    // Built on the first call and kept, so the returned reference stays valid.
    static const QList<TVKMarkdown::CustomLinkParser> instance{&parseLink};
    return instance;
}

} // namespace Vantrel::CitationLinks
