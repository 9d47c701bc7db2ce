#pragma once
// The cmark-gfm document tree as the compiler reads it: parsing with the options and extensions the
// replies are written for, and the node kinds the compiler tells apart. Internal to the module.
#include "TVKMarkdown/MarkdownResult.h"
#include "TVKMarkdown/ReferenceDefinitions.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QSet>
#include <QString>

#include <memory>

struct cmark_node;

namespace TVKMarkdown::detail {

struct NodeDeleter {
    void operator()(cmark_node *node) const;
};
// Unless parsed into the C library's heap (ParseMemory::Heap), freed on the thread that parsed it,
// within the call that made it: its blocks come from that thread's parser memory.
using DocumentPtr = std::unique_ptr<cmark_node, NodeDeleter>;

// A table of more cells than this (rows, its header row among them, times the header's columns:
// the parser gives every row that many cells) is not built: a few short rows under a wide header
// would otherwise cost the parser and the walk far more than the text's size suggests. Such a table
// reads as a paragraph holding its source lines as plain text.
inline constexpr qsizetype kMaxTableCells = 100'000;

// A line of more pipes than this, with a line under it made of pipes, dashes, colons and spaces
// alone (a table's delimiter row, or one still being written), is not read as a table either: both
// lines and the rows under them read as their source lines, as a table over kMaxTableCells does.
// The parser compares such a header row with each state of its delimiter row at a cost that grows
// with the square of their cells.
inline constexpr qsizetype kMaxTableColumns = 2'000;

// A paragraph or heading whose text holds more bytes (UTF-8) than this is not styled: it shows as
// written, each line without the white space around it, joined by line breaks. The parser's inline
// pass grows faster than the text on long paragraphs that mix emphasis and links, and no reply
// holds paragraphs this long but by accident.
inline constexpr qsizetype kMaxStyledParagraph = 64 * 1024;

// Smart punctuation on; the table, strikethrough and task-list extensions attached (no autolink, so
// a bare web address stays plain text); tables over kMaxTableCells or kMaxTableColumns replaced as
// said there, and
// paragraphs over kMaxStyledParagraph shown as written. Any thread.
DocumentPtr parseMarkdown(const QByteArray &utf8);

// A parse as parseMarkdown's, with what a streamed reply needs to know of it.
struct DocumentParse {
    DocumentPtr document;
    // How many leading top-level blocks the text's complete lines (all but its last line) closed:
    // the parser has them whole, and nothing written after them can change them, but what
    // definitions their links find.
    int closedBlocks = 0;
    // When the block after those is a list that the complete lines left open: how many of its
    // items they closed.
    int closedItems = 0;
    // The link reference definitions the parser recorded.
    ReferenceDefinitions definitions;
    // The delimiter lines of the tables over the cap.
    QSet<int> cappedTables;
};
// Where a parse's blocks come from: the parsing thread's own memory, fast but bound to that thread
// and to the call, or the C library's heap, for a parse kept past the call (a later update may run
// on another thread, and the thread may end before the parse is freed).
enum class ParseMemory { Thread, Heap };

// `capped`: delimiter lines of tables known to be over the cap, in a text that has only grown since:
// they are not built to find that out again.
DocumentParse parseDocument(const QByteArray &utf8, const QSet<int> &capped = {},
                            ParseMemory memory = ParseMemory::Thread);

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
// Whether a paragraph or heading was over kMaxStyledParagraph and so holds its text as written.
bool shownAsWritten(cmark_node *block);
QString literalOf(cmark_node *node);
// The UTF-8 literal of a text, code or HTML node, read where the parser keeps it.
QByteArrayView literalBytes(cmark_node *node);

// The head and body of a table node; each cell as its plain text.
MarkdownTable tableFrom(cmark_node *table);
// One row of a table node.
MarkdownTable::Row rowFrom(cmark_node *row);
// The line of a table's header row. The parser's position of a table carved from the end of a
// paragraph, and of its header row, is the paragraph's; its body rows' are right.
int tableHeaderLine(cmark_node *table);

} // namespace TVKMarkdown::detail
