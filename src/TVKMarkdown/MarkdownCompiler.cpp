/*
 * Parses the reply into a node tree, lets a visitor turn that tree into items, then trims the list
 * in place before the result takes it over.
 */
#include "TVKMarkdown/MarkdownCompiler.h"

#include "TVKMarkdown/MarkdownDocument.h"
#include "TVKMarkdown/MarkdownVisitor.h"

namespace TVKMarkdown {

MarkdownCompiler::MarkdownCompiler(QList<CustomLinkParser> customLinkParsers)
    : customLinkParsers_(std::move(customLinkParsers)) {}

MarkdownResult MarkdownCompiler::result(const QString &markdown, const MarkdownOptions &options) const {
    const detail::DocumentPtr document = detail::parseMarkdown(markdown.toUtf8());
    detail::MarkdownVisitor visitor(options, customLinkParsers_);
    // The visitor only borrows the tree: `document` owns the nodes and frees them when this
    // function returns.
    MarkdownItems items = visitor.consume(document.get());
    detail::trimAroundImagesAndDropEmpty(items);
    return MarkdownResult(std::move(items));
}

} // namespace TVKMarkdown
