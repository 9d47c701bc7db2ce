#include "TVKMarkdown/MarkdownDocument.h"

#include "TVKMarkdown/MarkdownLog.h"
#include "TVKMarkdown/ParserMemory.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>
// The parser's and nodes' structures, which the package installs for extensions: the parser's open
// document while lines are fed and its reference map, and the nodes' open state and positions.
#include <cmark-gfm/node.h>
#include <cmark-gfm/parser.h>
#include <cmark-gfm/references.h>

#include <QSet>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace TVKMarkdown::detail {

void NodeDeleter::operator()(cmark_node *node) const {
    cmark_node_free(node);
}

namespace {

cmark_parser *newParser(cmark_mem *memory) {
    // The extension registry is a process-wide list that registration writes to.
    static std::once_flag registered;
    std::call_once(registered, [] { cmark_gfm_core_extensions_ensure_registered(); });

    cmark_parser *parser = cmark_parser_new_with_mem(CMARK_OPT_SMART, memory);
    for (const char *name : {"table", "strikethrough", "tasklist"}) {
        if (cmark_syntax_extension *extension = cmark_find_syntax_extension(name))
            cmark_parser_attach_syntax_extension(parser, extension);
    }
    return parser;
}

bool isTable(cmark_node *node) {
    return kindOf(node) == NodeKind::Table;
}

// The line of a table's delimiter row, which the parser keeps no node for.
int delimiterLine(cmark_node *table) {
    cmark_node *header = cmark_node_first_child(table);
    cmark_node *firstRow = header ? cmark_node_next(header) : nullptr;
    return firstRow ? cmark_node_get_start_line(firstRow) - 1 : cmark_node_get_end_line(table);
}

int childCount(cmark_node *node) {
    int count = 0;
    for (cmark_node *child = cmark_node_first_child(node); child; child = cmark_node_next(child))
        ++count;
    return count;
}

// Counts the cells of the table the parser is filling, row by row as the lines come.
class TableWatch {
public:
    // capped: the delimiter lines of the tables already known to be over the cap. Narrowed to one
    // column, such a table still has a cell per row, so one of more rows than the cap stays over it;
    // it is replaced by its source all the same, and finding it again would parse the text again
    // without end.
    explicit TableWatch(const QSet<int> &capped)
        : capped_(capped) {}

    // The delimiter line of a table not known before that has grown past the cap, or 0.
    int overCapAfterLine(cmark_node *document) {
        cmark_node *table = nullptr;
        // The table being filled is the last block at its level, all the way down.
        for (cmark_node *node = cmark_node_last_child(document); node; node = cmark_node_last_child(node)) {
            if (isTable(node)) {
                table = node;
                break;
            }
        }
        if (!table)
            return 0;
        if (table != table_) {
            table_ = table;
            columns_ = childCount(cmark_node_first_child(table));
            rows_ = 0;
            counted_ = nullptr;
        }
        for (cmark_node *row = counted_ ? cmark_node_next(counted_) : cmark_node_first_child(table); row;
             row = cmark_node_next(row)) {
            ++rows_;
            counted_ = row;
        }
        if (qsizetype(rows_) * columns_ <= kMaxTableCells)
            return 0;
        const int line = delimiterLine(table);
        return capped_.contains(line) ? 0 : line;
    }

private:
    const QSet<int> &capped_;
    cmark_node *table_ = nullptr;
    cmark_node *counted_ = nullptr;
    int columns_ = 0;
    int rows_ = 0;
};

// Start offsets of the lines of a UTF-8 text, split as the parser splits them (\n, \r\n or \r).
QList<qsizetype> lineStartsOf(const QByteArray &utf8) {
    const char *const begin = utf8.constData(), *const end = begin + utf8.size();
    QList<qsizetype> starts;
    starts.reserve(1 + std::count(begin, end, '\n'));
    starts.append(0);
    if (!std::memchr(begin, '\r', size_t(utf8.size()))) {
        // Replies end their lines with \n alone: the search for them can skip ahead.
        for (const char *at = begin;
             (at = static_cast<const char *>(std::memchr(at, '\n', size_t(end - at))));)
            starts.append(++at - begin);
        return starts;
    }
    for (const char *at = begin; at < end; ++at) {
        if (*at == '\r' && at + 1 < end && at[1] == '\n')
            ++at;
        if (*at == '\n' || *at == '\r')
            starts.append(at + 1 - begin);
    }
    return starts;
}

// Whether a table in the text could hold more cells than the cap: it has no more rows than the text
// has lines, nor more columns than a line has cells.
bool mayExceedCap(const QByteArray &utf8, const QList<qsizetype> &starts) {
    if (!std::memchr(utf8.constData(), '|', size_t(utf8.size())))
        return false; // no table at all
    qsizetype widest = 0, cells = 1;
    for (const char c : utf8) {
        if (c == '|')
            widest = qMax(widest, ++cells);
        else if (c == '\n' || c == '\r')
            cells = 1;
    }
    return widest > 0 && qsizetype(starts.size()) * widest > kMaxTableCells;
}

// The lines (1-based) that could be delimiter rows under a line of more than kMaxTableColumns pipes.
QSet<int> underWideLines(const QByteArray &utf8, const QList<qsizetype> &starts) {
    QSet<int> lines;
    if (utf8.count('|') <= kMaxTableColumns)
        return lines;
    bool wideBefore = false;
    for (int line = 1; line <= starts.size(); ++line) {
        const qsizetype begin = starts.at(line - 1);
        const qsizetype end = line < starts.size() ? starts.at(line) : utf8.size();
        const QByteArrayView text = QByteArrayView(utf8).sliced(begin, end - begin);
        const qsizetype pipes = text.count('|');
        if (wideBefore && pipes > 0 && text.contains('-') &&
            std::all_of(text.begin(), text.end(),
                        [](char c) { return QByteArrayView("|-: \t\r\n").contains(c); }))
            lines.insert(line);
        wideBefore = pipes > kMaxTableColumns;
    }
    return lines;
}

// The text of line (1-based) without its line break.
QByteArray lineOf(const QByteArray &utf8, const QList<qsizetype> &starts, int line) {
    const qsizetype begin = starts.at(line - 1);
    qsizetype end = line < starts.size() ? starts.at(line) : utf8.size();
    while (end > begin && (utf8.at(end - 1) == '\n' || utf8.at(end - 1) == '\r'))
        --end;
    return utf8.mid(begin, end - begin);
}

// The text with each capped table narrowed to one column: its header line without pipes, its
// delimiter row "|-|" after the containers' marks. The table keeps its rows, and so its extent,
// but a row now makes a single cell.
QByteArray withNarrowedTables(const QByteArray &utf8, const QList<qsizetype> &starts,
                              const QSet<int> &delimiterLines) {
    QByteArray out;
    out.reserve(utf8.size());
    for (int line = 1; line <= starts.size(); ++line) {
        const qsizetype begin = starts.at(line - 1);
        const qsizetype end = line < starts.size() ? starts.at(line) : utf8.size();
        QByteArray text = utf8.mid(begin, end - begin);
        if (delimiterLines.contains(line + 1)) {
            text.replace('|', 'x');
        } else if (delimiterLines.contains(line)) {
            qsizetype rowStart = 0;
            while (rowStart < text.size() && !QByteArrayView("|:-").contains(text.at(rowStart)))
                ++rowStart;
            qsizetype breakStart = text.size();
            while (breakStart > rowStart &&
                   (text.at(breakStart - 1) == '\n' || text.at(breakStart - 1) == '\r'))
                --breakStart;
            text = text.left(rowStart) + "|-|" + text.mid(breakStart);
        }
        out += text;
    }
    return out;
}

// What marks a paragraph or heading over kMaxStyledParagraph: the parser's inline pass skips a
// block whose extension says it holds no inlines.
cmark_syntax_extension *unstyledMark() {
    static cmark_syntax_extension *mark = [] {
        cmark_syntax_extension *made = cmark_syntax_extension_new("vantrel-unstyled");
        cmark_syntax_extension_set_contains_inlines_func(
            made, [](cmark_syntax_extension *, cmark_node *) { return 0; });
        cmark_syntax_extension_set_get_type_string_func(made, [](cmark_syntax_extension *, cmark_node *node) {
            return node->type == CMARK_NODE_HEADING ? "heading" : "paragraph";
        });
        return made;
    }();
    return mark;
}

bool isSpaceOrTab(char c) {
    return c == ' ' || c == '\t';
}

// A line as a block shown as written holds it: without the spaces and tabs around it.
QByteArrayView writtenLine(QByteArrayView line) {
    qsizetype first = 0, last = line.size();
    while (first < last && isSpaceOrTab(line[first]))
        ++first;
    while (last > first && isSpaceOrTab(line[last - 1]))
        --last;
    return line.sliced(first, last - first);
}

// A node to link into the tree of `beside`: the parser links only nodes from one memory, and a
// parse's nodes come from its thread's (ParserMemory).
cmark_node *newNodeBeside(cmark_node_type type, cmark_node *beside) {
    return cmark_node_new_with_mem(type, beside->content.mem);
}

// A paragraph holding the table's source lines as they were written (as a block over
// kMaxStyledParagraph shows them), without the marks of the containers around the table, in the
// table's place.
void replaceBySource(cmark_node *table, const QByteArray &utf8, const QList<qsizetype> &starts) {
    const int first = delimiterLine(table) - 1, last = cmark_node_get_end_line(table);
    const int prefix = cmark_node_get_start_column(table) - 1;
    QByteArray source;
    for (int line = first; line <= last; ++line) {
        QByteArray text = lineOf(utf8, starts, line);
        qsizetype strip = 0;
        while (strip < prefix && strip < text.size() &&
               (line == first || text.at(strip) == ' ' || text.at(strip) == '>'))
            ++strip;
        if (line > first)
            source += '\n';
        source += writtenLine(QByteArrayView(text).sliced(strip));
    }
    cmark_node *paragraph = newNodeBeside(CMARK_NODE_PARAGRAPH, table);
    cmark_node_set_user_data(paragraph, unstyledMark()); // holds its text as written
    cmark_node *text = newNodeBeside(CMARK_NODE_TEXT, table);
    cmark_node_set_literal(text, source.constData());
    cmark_node_append_child(paragraph, text);
    paragraph->start_line = first;
    paragraph->start_column = table->start_column;
    paragraph->end_line = last;
    paragraph->end_column = table->end_column;
    cmark_node_replace(table, paragraph);
    cmark_node_free(table);
}

// Marks the paragraphs and headings over the size, before the parser styles their text; false when
// there is none. The last line, not complete, is still the parser's own: it counts for the block it
// would go on with.
bool markUnstyled(cmark_parser *parser) {
    bool marked = false;
    cmark_iter *iter = cmark_iter_new(parser->root);
    cmark_event_type event;
    while ((event = cmark_iter_next(iter)) != CMARK_EVENT_DONE) {
        cmark_node *node = cmark_iter_get_node(iter);
        if (event == CMARK_EVENT_ENTER && !node->extension &&
            (node->type == CMARK_NODE_PARAGRAPH || node->type == CMARK_NODE_HEADING) &&
            node->content.size + (node == parser->current ? parser->linebuf.size : 0) > kMaxStyledParagraph) {
            node->extension = unstyledMark();
            marked = true;
        }
    }
    cmark_iter_free(iter);
    return marked;
}

// Gives each marked block one text: its lines as written, without the white space around each.
void writeUnstyled(cmark_node *document) {
    QList<cmark_node *> blocks;
    cmark_iter *iter = cmark_iter_new(document);
    cmark_event_type event;
    while ((event = cmark_iter_next(iter)) != CMARK_EVENT_DONE) {
        cmark_node *node = cmark_iter_get_node(iter);
        if (event == CMARK_EVENT_ENTER && node->extension == unstyledMark())
            blocks.append(node);
    }
    cmark_iter_free(iter);
    for (cmark_node *block : std::as_const(blocks)) {
        const QByteArrayView content(reinterpret_cast<const char *>(block->content.ptr), block->content.size);
        QByteArray text;
        text.reserve(content.size());
        qsizetype at = 0;
        while (at < content.size()) {
            qsizetype end = at;
            while (end < content.size() && content[end] != '\n' && content[end] != '\r')
                ++end;
            if (!text.isEmpty())
                text += '\n';
            text += writtenLine(content.sliced(at, end - at));
            at = end + (end + 1 < content.size() && content[end] == '\r' && content[end + 1] == '\n' ? 2 : 1);
        }
        while (text.endsWith('\n'))
            text.chop(1);
        block->extension = nullptr;
        cmark_node_set_user_data(block, unstyledMark()); // holds its text as written
        cmark_node *literal = newNodeBeside(CMARK_NODE_TEXT, block);
        cmark_node_set_literal(literal, text.constData());
        cmark_node_append_child(block, literal);
        markdownLog().info(QStringLiteral("A block of %1 bytes shows unstyled: it is over the cap of %2")
                               .arg(content.size())
                               .arg(kMaxStyledParagraph));
    }
}

} // namespace

namespace {

// The definitions of the parse that is finishing on this thread, read from the parser when it has
// resolved every link, before it forgets them.
thread_local ReferenceDefinitions *collectedDefinitions = nullptr;

cmark_node *collectDefinitions(cmark_syntax_extension *, cmark_parser *parser, cmark_node *) {
    if (!collectedDefinitions || !parser->refmap)
        return nullptr;
    // Entries of one label that come later lose; the map lists them newest first.
    QMap<QByteArray, unsigned> ages;
    for (cmark_map_entry *entry = parser->refmap->refs; entry; entry = entry->next) {
        const QByteArray label(reinterpret_cast<const char *>(entry->label));
        if (ages.contains(label) && ages.value(label) < entry->age)
            continue;
        ages.insert(label, entry->age);
        const auto *reference = reinterpret_cast<const cmark_reference *>(entry);
        collectedDefinitions->insert(
            label,
            ReferenceDefinition{
                QByteArray(reinterpret_cast<const char *>(reference->url.data), reference->url.len),
                QByteArray(reinterpret_cast<const char *>(reference->title.data), reference->title.len)});
    }
    return nullptr;
}

cmark_syntax_extension *definitionsProbe() {
    static cmark_syntax_extension *probe = [] {
        cmark_syntax_extension *made = cmark_syntax_extension_new("vantrel-definitions");
        cmark_syntax_extension_set_postprocess_func(made, collectDefinitions);
        return made;
    }();
    return probe;
}

struct ParserDeleter {
    void operator()(cmark_parser *parser) const { cmark_parser_free(parser); }
};

// The parsers go before their memory.
struct ThreadParser {
    ParserMemory memory;
    std::unique_ptr<cmark_parser, ParserDeleter> parser;     // with `memory`
    std::unique_ptr<cmark_parser, ParserDeleter> heapParser; // with the C library's heap

    std::unique_ptr<cmark_parser, ParserDeleter> &of(ParseMemory kind) {
        return kind == ParseMemory::Thread ? parser : heapParser;
    }
};

thread_local ThreadParser parserOfThread;

// One parser per thread and memory, used again: finishing a parse leaves it ready for the next,
// extensions attached. A streamed reply parses on every update.
cmark_parser *threadParser(ParseMemory memory) {
    std::unique_ptr<cmark_parser, ParserDeleter> &parser = parserOfThread.of(memory);
    if (!parser) {
        parser.reset(newParser(memory == ParseMemory::Thread ? parserOfThread.memory.allocator()
                                                             : cmark_get_default_mem_allocator()));
        cmark_parser_attach_syntax_extension(parser.get(), definitionsProbe());
    }
    return parser.get();
}

// Drops a parse left half fed.
void discardThreadParser(ParseMemory memory) {
    parserOfThread.of(memory).reset();
}

bool isOpen(cmark_node *node) {
    return node->flags & CMARK_NODE__OPEN;
}

// What the complete lines have closed: the leading closed top-level blocks, and the closed items of
// an open list after them.
void recordClosed(cmark_node *document, DocumentParse &parse) {
    parse.closedBlocks = 0;
    parse.closedItems = 0;
    cmark_node *block = cmark_node_first_child(document);
    for (; block && !isOpen(block); block = cmark_node_next(block))
        ++parse.closedBlocks;
    if (block && cmark_node_get_type(block) == CMARK_NODE_LIST) {
        for (cmark_node *item = cmark_node_first_child(block); item && !isOpen(item);
             item = cmark_node_next(item))
            ++parse.closedItems;
    }
}

} // namespace

DocumentPtr parseMarkdown(const QByteArray &utf8) {
    return parseDocument(utf8).document;
}

DocumentParse parseDocument(const QByteArray &utf8, const QSet<int> &knownCapped, ParseMemory memory) {
    const QList<qsizetype> starts = lineStartsOf(utf8);
    QSet<int> capped = knownCapped; // delimiter lines of the tables over the cap
    // Narrowed before the parser sees them, and kept only where the parse then makes a table.
    QSet<int> wide = underWideLines(utf8, starts);
    capped += wide;
    for (;;) {
        const QByteArray input = capped.isEmpty() ? utf8 : withNarrowedTables(utf8, starts, capped);
        const QList<qsizetype> inputStarts = capped.isEmpty() ? starts : lineStartsOf(input);
        cmark_parser *parser = threadParser(memory);
        DocumentParse parse;
        TableWatch watch(capped);
        int overCap = 0;
        const bool watchTables = mayExceedCap(input, inputStarts);
        if (!watchTables) {
            const qsizetype complete = inputStarts.last();
            cmark_parser_feed(parser, input.constData(), size_t(complete));
            recordClosed(parser->root, parse);
            cmark_parser_feed(parser, input.constData() + complete, size_t(input.size() - complete));
        }
        // Else fed line by line, so a table over the cap is seen when it crosses it, not once built.
        for (int line = 1; watchTables && line <= inputStarts.size() && !overCap; ++line) {
            if (line == inputStarts.size())
                recordClosed(parser->root, parse);
            const qsizetype begin = inputStarts.at(line - 1);
            const qsizetype end = line < inputStarts.size() ? inputStarts.at(line) : input.size();
            cmark_parser_feed(parser, input.constData() + begin, size_t(end - begin));
            overCap = watch.overCapAfterLine(parser->root);
        }
        if (overCap) {
            capped.insert(overCap);
            discardThreadParser(memory);
            continue;
        }
        // A last line over the size could start a block of its own, which the parser makes only
        // once the line is complete.
        if (input.size() - inputStarts.last() > kMaxStyledParagraph)
            cmark_parser_feed(parser, "\n", 1);
        const bool unstyled = utf8.size() > kMaxStyledParagraph && markUnstyled(parser);
        collectedDefinitions = &parse.definitions;
        parse.document.reset(cmark_parser_finish(parser));
        collectedDefinitions = nullptr;
        if (unstyled)
            writeUnstyled(parse.document.get());
        // The parser reads a last line without a line break only when it finishes: its row counts
        // too.
        if (watchTables) {
            if (const int line = watch.overCapAfterLine(parse.document.get())) {
                capped.insert(line);
                continue;
            }
        }
        if (!capped.isEmpty()) {
            QList<cmark_node *> tables;
            cmark_iter *iter = cmark_iter_new(parse.document.get());
            cmark_event_type event;
            while ((event = cmark_iter_next(iter)) != CMARK_EVENT_DONE) {
                cmark_node *node = cmark_iter_get_node(iter);
                if (event == CMARK_EVENT_ENTER && isTable(node) && capped.contains(delimiterLine(node)))
                    tables.append(node);
            }
            cmark_iter_free(iter);
            QSet<int> unmatched = wide;
            for (cmark_node *table : std::as_const(tables))
                unmatched.remove(delimiterLine(table));
            if (!unmatched.isEmpty()) {
                // The line under a wide one that made no table was something else: parsed as written.
                capped -= unmatched;
                wide -= unmatched;
                continue;
            }
            for (cmark_node *table : std::as_const(tables)) {
                const int line = delimiterLine(table);
                if (wide.contains(line) && !knownCapped.contains(line))
                    markdownLog().info(
                        QStringLiteral("A table of more than %1 columns reads as its source lines")
                            .arg(kMaxTableColumns));
                replaceBySource(table, utf8, starts);
            }
        }
        parse.cappedTables = std::move(capped);
        return parse;
    }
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

bool shownAsWritten(cmark_node *block) {
    return cmark_node_get_user_data(block) == unstyledMark();
}

QByteArrayView literalBytes(cmark_node *node) {
    // Asking the parser for a C string copies a literal that still points into its source; the
    // literal itself knows its length.
    switch (cmark_node_get_type(node)) {
    case CMARK_NODE_TEXT:
    case CMARK_NODE_CODE:
    case CMARK_NODE_HTML_INLINE:
    case CMARK_NODE_HTML_BLOCK:
        return QByteArrayView(reinterpret_cast<const char *>(node->as.literal.data), node->as.literal.len);
    case CMARK_NODE_CODE_BLOCK:
        return QByteArrayView(reinterpret_cast<const char *>(node->as.code.literal.data),
                              node->as.code.literal.len);
    default:
        break;
    }
    const char *literal = cmark_node_get_literal(node);
    return literal ? QByteArrayView(literal) : QByteArrayView();
}

QString literalOf(cmark_node *node) {
    return QString::fromUtf8(literalBytes(node));
}

} // namespace TVKMarkdown::detail

namespace TVKMarkdown::detail {

namespace {

// Plain text of a cell's inline content: code between backquotes, strikethrough between tildes,
// a soft break as a space, a hard break as a line break, emphasis, links and images as their own
// children's text; where the code's backquotes stand is noted. Walked through the nodes' links, which
// needs no stack or iterator of its own.
MarkdownTable::Cell cellOf(cmark_node *cell) {
    MarkdownTable::Cell result;
    QString &text = result.text;
    cmark_node *node = cmark_node_first_child(cell);
    while (node) {
        switch (kindOf(node)) {
        case NodeKind::Text:
        case NodeKind::HtmlInline:
            text += literalOf(node);
            break;
        case NodeKind::Code:
            result.codeMarks.append(text.size());
            text += QLatin1Char('`') + literalOf(node);
            result.codeMarks.append(text.size());
            text += QLatin1Char('`');
            break;
        case NodeKind::Strikethrough: // written on entering and on leaving it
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
        if (cmark_node *child = cmark_node_first_child(node)) {
            node = child;
            continue;
        }
        // Leave finished nodes upwards until one has a next sibling.
        while (node != cell) {
            if (kindOf(node) == NodeKind::Strikethrough)
                text += QLatin1Char('~');
            if (cmark_node *next = cmark_node_next(node)) {
                node = next;
                break;
            }
            node = cmark_node_parent(node);
        }
        if (node == cell)
            break;
    }
    return result;
}

QList<MarkdownTable::Cell> cellsOf(cmark_node *row) {
    QList<MarkdownTable::Cell> cells;
    for (cmark_node *cell = cmark_node_first_child(row); cell; cell = cmark_node_next(cell))
        cells.append(cellOf(cell));
    return cells;
}

} // namespace

int tableHeaderLine(cmark_node *table) {
    return delimiterLine(table) - 1;
}

MarkdownTable::Row rowFrom(cmark_node *row) {
    return MarkdownTable::Row{cellsOf(row)};
}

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
