#include "TVKMarkdown/MarkdownDocument.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>

#include <cstring>
#include <mutex>

namespace TVKMarkdown::detail {

void NodeDeleter::operator()(cmark_node *node) const {
    cmark_node_free(node);
}

DocumentPtr parseMarkdown(const QByteArray &utf8) {
    // The extension registry is a process-wide list that registration writes to.
    static std::once_flag registered;
    std::call_once(registered, [] { cmark_gfm_core_extensions_ensure_registered(); });

    cmark_parser *parser = cmark_parser_new(CMARK_OPT_SMART);
    for (const char *name : {"table", "strikethrough", "tasklist"}) {
        if (cmark_syntax_extension *extension = cmark_find_syntax_extension(name))
            cmark_parser_attach_syntax_extension(parser, extension);
    }
    cmark_parser_feed(parser, utf8.constData(), size_t(utf8.size()));
    DocumentPtr document(cmark_parser_finish(parser));
    cmark_parser_free(parser);
    return document;
}

NodeKind kindOf(cmark_node *node) {
    switch (cmark_node_get_type(node)) {
    case CMARK_NODE_DOCUMENT:
        return NodeKind::Document;
    case CMARK_NODE_PARAGRAPH:
        return NodeKind::Paragraph;
    case CMARK_NODE_HEADING:
        return NodeKind::Heading;
    case CMARK_NODE_BLOCK_QUOTE:
        return NodeKind::BlockQuote;
    case CMARK_NODE_LIST:
        return NodeKind::List;
    case CMARK_NODE_ITEM:
        return NodeKind::Item;
    case CMARK_NODE_CODE_BLOCK:
        return NodeKind::CodeBlock;
    case CMARK_NODE_HTML_BLOCK:
        return NodeKind::HtmlBlock;
    case CMARK_NODE_THEMATIC_BREAK:
        return NodeKind::ThematicBreak;
    case CMARK_NODE_TEXT:
        return NodeKind::Text;
    case CMARK_NODE_SOFTBREAK:
        return NodeKind::SoftBreak;
    case CMARK_NODE_LINEBREAK:
        return NodeKind::LineBreak;
    case CMARK_NODE_CODE:
        return NodeKind::Code;
    case CMARK_NODE_EMPH:
        return NodeKind::Emph;
    case CMARK_NODE_STRONG:
        return NodeKind::Strong;
    case CMARK_NODE_LINK:
        return NodeKind::Link;
    case CMARK_NODE_IMAGE:
        return NodeKind::Image;
    case CMARK_NODE_HTML_INLINE:
        return NodeKind::HtmlInline;
    default:
        break;
    }
    // Extension nodes have types assigned at registration; they are told apart by name.
    const char *name = cmark_node_get_type_string(node);
    if (std::strcmp(name, "table") == 0)
        return NodeKind::Table;
    if (std::strcmp(name, "strikethrough") == 0)
        return NodeKind::Strikethrough;
    return NodeKind::Other;
}

QString literalOf(cmark_node *node) {
    const char *literal = cmark_node_get_literal(node);
    return literal ? QString::fromUtf8(literal) : QString();
}

} // namespace TVKMarkdown::detail

namespace TVKMarkdown::detail {

namespace {

// Plain text of a cell's inline content: code between backquotes, strikethrough between tildes,
// a soft break as a space, a hard break as a line break, emphasis, links and images as their own
// children's text. Walked with cmark's iterator, which needs no stack of its own.
QString cellText(cmark_node *cell) {
    QString text;
    cmark_iter *iter = cmark_iter_new(cell);
    // Strikethrough is written on entering and on leaving it; every other kind once.
    while (cmark_iter_next(iter) != CMARK_EVENT_DONE) {
        cmark_node *node = cmark_iter_get_node(iter);
        if (node == cell)
            continue;
        switch (kindOf(node)) {
        case NodeKind::Text:
        case NodeKind::HtmlInline:
            text += literalOf(node);
            break;
        case NodeKind::Code:
            text += QLatin1Char('`') + literalOf(node) + QLatin1Char('`');
            break;
        case NodeKind::Strikethrough:
            text += QLatin1Char('~');
            break;
        case NodeKind::SoftBreak:
            text += QLatin1Char(' ');
            break;
        case NodeKind::LineBreak:
            text += QLatin1Char('\n');
            break;
        default:
            break;
        }
    }
    cmark_iter_free(iter);
    return text;
}

QList<MarkdownTable::Cell> cellsOf(cmark_node *row) {
    QList<MarkdownTable::Cell> cells;
    for (cmark_node *cell = cmark_node_first_child(row); cell; cell = cmark_node_next(cell))
        cells.append(MarkdownTable::Cell{cellText(cell)});
    return cells;
}

} // namespace

MarkdownTable tableFrom(cmark_node *table) {
    MarkdownTable result;
    for (cmark_node *row = cmark_node_first_child(table); row; row = cmark_node_next(row)) {
        if (cmark_gfm_extensions_get_table_row_is_header(row))
            result.head.cells = cellsOf(row);
        else
            result.body.rows.append(MarkdownTable::Row{cellsOf(row)});
    }
    return result;
}

} // namespace TVKMarkdown::detail
