#pragma once
// Citation links of replies: a link whose text holds "tvk_citation:" and a number is drawn as a
// small circled number (an inline image from the citation image provider) linked to the cited page.
// The whole rendered text of such a link becomes that one image. A citation the backend could not
// resolve points at a data: URL that carries its reason; it is drawn as an exclamation mark and
// gets no link, so nothing opens a data: URL from a reply. Any thread.
#include "TVKMarkdown/MarkdownCompiler.h"

#include <QColor>
#include <QString>
#include <QUrl>

#include <optional>

namespace Vantrel::CitationLinks {

struct Citation {
    QString number;          // the digits as written (any script's decimal digits)
    std::optional<QUrl> url; // the link's destination when it is a valid URL
    bool operator==(const Citation &) const = default;
};

// The first citation marker in a link's text: "tvk_citation:" and the longest run of decimal digits
// after it, anywhere in the text; nothing when there is none.
std::optional<Citation> parse(const QString &linkText, const std::optional<QString> &destination);

// The symbol drawn for a citation: "exclamationmark.circle.fill" for a data: destination, else
// "<number>.circle.fill".
QString symbolName(const Citation &citation);

// The inline image of a symbol in a colour, or nothing when no image exists for it: only the
// exclamation mark and circled numbers 0 to 50 (ASCII digits, as the symbols are named) are drawn.
// "image://citations/<colour as aarrggbb>/<symbol>", answered by CitationImageProvider.
std::optional<QUrl> imageSource(const QString &symbol, const QColor &color);

// What the provider draws for the id of such a source (the part after "image://citations/"): the
// glyph cut out of a disc of the colour ("!" for the exclamation mark); nothing for any other id.
struct ImageRequest {
    QString glyph;
    QColor color;
    bool operator==(const ImageRequest &) const = default;
};
std::optional<ImageRequest> imageRequest(const QString &id);
inline constexpr QLatin1StringView imageProvider{"citations"};

// The parser the message content gives the Markdown compiler: the link's text becomes one object
// character carrying the image (drawn in the options' text colour, else the label colour) and the
// number as its accessibility label, linked to the URL except for data: URLs. A symbol without an
// image keeps the number as text (the label) in place of the image.
std::optional<TVKMarkdown::StyledText> parseLink(const TVKMarkdown::MarkdownLink &link,
                                                 const TVKMarkdown::StyledText &text,
                                                 const TVKMarkdown::MarkdownOptions &options);

// The parsers every view of message text hands the compiler: this one alone.
const QList<TVKMarkdown::CustomLinkParser> &parsers();

} // namespace Vantrel::CitationLinks
