#pragma once
// MarkdownCompiler: turns the Markdown text of a reply into render items. A pure function of the
// text, the options and the custom link parsers; it keeps no state between calls and never fails.
// It measures list markers with QFontMetricsF, so it runs where fonts may be used: on a worker
// (inside one call) or on the main thread of a QGuiApplication.
#include "TVKMarkdown/MarkdownOptions.h"
#include "TVKMarkdown/MarkdownResult.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace TVKMarkdown {

// What a custom link parser reads of a link.
struct MarkdownLink {
    std::optional<QString> destination;
    std::optional<QString> title;
};

// Returns the text that replaces a link's text, or nothing to leave the link to the compiler.
using CustomLinkParser = std::function<std::optional<StyledText>(
    const MarkdownLink &link, const StyledText &text, const MarkdownOptions &options)>;

class MarkdownCompiler {
public:
    explicit MarkdownCompiler(QList<CustomLinkParser> customLinkParsers);

    MarkdownResult result(const QString &markdown, const MarkdownOptions &options) const;

    const QList<CustomLinkParser> &customLinkParsers() const { return customLinkParsers_; }

private:
    QList<CustomLinkParser> customLinkParsers_;
};

} // namespace TVKMarkdown
