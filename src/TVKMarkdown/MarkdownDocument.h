#pragma once
// The cmark-gfm document tree as the compiler reads it: parsing with the options and extensions the
// replies are written for, and the node kinds the compiler tells apart. Internal to the module.
#include "TVKMarkdown/MarkdownResult.h"

#include <QByteArray>
#include <QString>

#include <memory>

struct cmark_node;

namespace TVKMarkdown::detail {

struct NodeDeleter {
    void operator()(cmark_node *node) const;
};
using DocumentPtr = std::unique_ptr<cmark_node, NodeDeleter>;

// Smart punctuation on; the table, strikethrough and task-list extensions attached (no autolink, so
// a bare web address stays plain text). Any thread.
DocumentPtr parseMarkdown(const QByteArray &utf8);

enum class NodeKind {
    Document,
    Paragraph,
    Heading,
    BlockQuote,
    List,
    Item,
    CodeBlock,
    HtmlBlock,
    ThematicBreak,
    Table,
    Text,
    SoftBreak,
    LineBreak,
    Code,
    Emph,
    Strong,
    Strikethrough,
    Link,
    Image,
    HtmlInline,
    Other,
};

NodeKind kindOf(cmark_node *node);
QString literalOf(cmark_node *node);

// The head and body of a table node; each cell as its plain text.
MarkdownTable tableFrom(cmark_node *table);

} // namespace TVKMarkdown::detail
