#include "TVKMarkdown/StreamingMarkdownCompiler.h"

#include "TVKMarkdown/MarkdownDocument.h"
#include "TVKMarkdown/MarkdownVisitor.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

#include <cstring>
#include <vector>

namespace TVKMarkdown {

using detail::NodeKind;

namespace {

// Start offsets of the lines of text, split as the parser splits them (\n, \r\n or \r).
std::vector<qsizetype> lineStarts(QStringView text) {
    std::vector<qsizetype> starts{0};
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
            ++i;
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            starts.push_back(i + 1);
    }
    return starts;
}

bool isBlankLine(QStringView text, qsizetype start, qsizetype end) {
    for (qsizetype i = start; i < end; ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\n') && c != QLatin1Char('\r'))
            return false;
    }
    return true;
}

bool couldStartListItem(QChar c) {
    return c == QLatin1Char('-') || c == QLatin1Char('+') || c == QLatin1Char('*') || c.isDigit();
}

// The line a top-level block starts on. A table made from the end of a paragraph carries the
// paragraph's start line; its header row has the true one.
int startLine(cmark_node *block) {
    if (detail::kindOf(block) == NodeKind::Table) {
        if (cmark_node *header = cmark_node_first_child(block))
            return cmark_node_get_start_line(header);
    }
    return cmark_node_get_start_line(block);
}

// Whether the top-level blocks' lines are in order within the text. The parser's positions go
// wrong in some cases (a table carved from a multi-line paragraph leaves the paragraph at line 0);
// a parse that shows it is not cut at all.
bool positionsAreSane(cmark_node *document, size_t lineCount) {
    int previousEnd = 0;
    for (cmark_node *block = cmark_node_first_child(document); block; block = cmark_node_next(block)) {
        const int start = startLine(block);
        const int end = cmark_node_get_end_line(block);
        if (start <= previousEnd || end < start || size_t(end) > lineCount)
            return false;
        previousEnd = end;
    }
    return true;
}

bool isCodeKind(NodeKind kind) {
    return kind == NodeKind::CodeBlock || kind == NodeKind::HtmlBlock;
}

// The top-level list the text ends in, while it grows: its finished items are compiled once.
struct OpenList {
    bool ordered = false;
    int start = 1;
    cmark_delim_type delimiter = CMARK_NO_DELIM;
    QList<MarkdownItems> finishedItems;
    // The marked text of the finished items and the layout it was marked with (an ordered list's
    // marker width grows with its last number).
    std::optional<detail::MarkdownVisitor::ListLayout> layout;
    MarkdownItems marked;

    bool continuedBy(cmark_node *list) const {
        return detail::kindOf(list) == NodeKind::List && (cmark_node_get_list_type(list) == CMARK_ORDERED_LIST) == ordered
            && cmark_node_get_list_delim(list) == delimiter;
    }

    // The list's items as the document walk makes them, its own separator left out; the items of
    // continuation from index first on are the ones still open.
    MarkdownItems items(const detail::MarkdownVisitor &visitor, const QList<MarkdownItems> &open) {
        const qsizetype count = finishedItems.size() + open.size();
        const MarkdownItems *firstItem = !finishedItems.isEmpty() ? &finishedItems.first() : open.isEmpty() ? nullptr : &open.first();
        const auto current = visitor.listLayout(ordered, start, 0, count, firstItem);
        if (!layout || !(*layout == current)) {
            layout = current;
            marked.clear();
            for (qsizetype index = 0; index < finishedItems.size(); ++index)
                visitor.appendListItem(marked, current, index, finishedItems.at(index));
        }
        MarkdownItems result = marked;
        for (qsizetype index = 0; index < open.size(); ++index)
            visitor.appendListItem(result, current, finishedItems.size() + index, open.at(index));
        return result;
    }

    void finish(const detail::MarkdownVisitor &visitor, MarkdownItems item) {
        finishedItems.append(std::move(item));
        if (layout) // still the layout of the whole list unless the next update says otherwise
            visitor.appendListItem(marked, *layout, finishedItems.size() - 1, finishedItems.last());
    }
};

// The top-level table the text ends in, while it grows row by row: its finished rows are kept, and
// only its header and delimiter lines (the preamble) are parsed again with the rows still open.
struct OpenTable {
    QString preamble;
    MarkdownTable::Head head;
    QList<MarkdownTable::Row> finishedRows;

    // The parse of the preamble and the open rows is this table's when it starts on the first
    // line with the same head.
    bool continuedBy(cmark_node *table) const {
        return detail::kindOf(table) == NodeKind::Table && startLine(table) == 1 && detail::tableFrom(table).head == head;
    }

    // The rows of continuation from index openFrom on are the ones still open.
    MarkdownItems items(cmark_node *continuation, int openFrom) const {
        MarkdownTable table = detail::tableFrom(continuation);
        table.body.rows = finishedRows + table.body.rows.mid(openFrom);
        return {MarkdownItem{std::move(table)}};
    }
};

} // namespace

struct StreamingMarkdownCompiler::State {
    MarkdownCompiler compiler;
    MarkdownOptions options;

    QString committedText;       // the text of the kept blocks (and finished items or rows), up to the cut
    MarkdownItems committed;     // the kept blocks' items, as the document walk appends them, before clean-up
    std::optional<NodeKind> lastCommittedKind; // decides the separator before the next block
    MarkdownItems settled;       // clean-up of committed[0 .. size-2]: those neighbours are final
    std::optional<OpenList> openList;
    std::optional<OpenTable> openTable;

    // An exact check, as a plain memory compare: the one cost of an update that grows with the
    // text before the cut.
    bool extendsCommittedText(const QString &markdown) const {
        return markdown.size() >= committedText.size()
            && std::memcmp(markdown.constData(), committedText.constData(), size_t(committedText.size()) * sizeof(QChar)) == 0;
    }

    void reset() {
        committedText.clear();
        committed.clear();
        lastCommittedKind.reset();
        settled.clear();
        openList.reset();
        openTable.reset();
    }

    // Whether the tail, outside its top-level code and HTML blocks, holds "]:", which every link
    // reference definition does.
    static bool mayHoldDefinitions(QStringView tail, const std::vector<qsizetype> &starts, cmark_node *document) {
        qsizetype from = 0;
        auto scan = [&](qsizetype to) { return tail.mid(from, to - from).contains(u"]:"); };
        for (cmark_node *block = cmark_node_first_child(document); block; block = cmark_node_next(block)) {
            if (!isCodeKind(detail::kindOf(block)))
                continue;
            const qsizetype begin = starts.at(size_t(startLine(block) - 1));
            const size_t endLine = size_t(cmark_node_get_end_line(block));
            if (scan(begin))
                return true;
            from = endLine < starts.size() ? starts.at(endLine) : tail.size();
        }
        return scan(tail.size());
    }

    void commit(const detail::MarkdownVisitor &visitor, NodeKind kind, const MarkdownItems &items) {
        const qsizetype settledBefore = qMax<qsizetype>(0, committed.size() - 1);
        if (lastCommittedKind) {
            if (auto separator = visitor.topLevelSeparator(*lastCommittedKind, kind))
                appendText(committed, *separator);
        }
        appendItems(committed, items);
        lastCommittedKind = kind;
        // Items before the last have both neighbours for good now; their clean-up is final.
        detail::trimAroundImagesAndDropEmpty(committed, settledBefore, committed.size() - 1, settled);
    }

    // The items of the list items of list from index from on, each visited inside its list.
    static QList<MarkdownItems> visitItems(const detail::MarkdownVisitor &visitor, cmark_node *list, int from) {
        QList<MarkdownItems> items;
        int index = 0;
        for (cmark_node *item = cmark_node_first_child(list); item; item = cmark_node_next(item), ++index) {
            if (index >= from)
                items.append(visitor.visit(item, true, 1));
        }
        return items;
    }

    // The items of the block a growing list or table continues, its own separator left out.
    MarkdownItems openBlockItems(const detail::MarkdownVisitor &visitor, cmark_node *block, int openFrom) {
        if (openTable)
            return openTable->items(block, openFrom);
        return openList->items(visitor, visitItems(visitor, block, openFrom));
    }

    MarkdownResult update(const QString &markdown) {
        if (!extendsCommittedText(markdown))
            reset();
        // What is parsed: the text after the cut, after the preamble of a growing table.
        const QString preamble = openTable ? openTable->preamble : QString();
        const QString input = preamble + markdown.mid(committedText.size());
        const detail::DocumentPtr document = detail::parseMarkdown(input.toUtf8());
        const std::vector<qsizetype> starts = lineStarts(input);
        if (!positionsAreSane(document.get(), starts.size()) || mayHoldDefinitions(input, starts, document.get()))
            return compiler.result(markdown, options);

        detail::MarkdownVisitor visitor(options, compiler.customLinkParsers());
        cmark_node *first = cmark_node_first_child(document.get());
        const bool continues = openList ? first && openList->continuedBy(first)
                             : openTable ? first && openTable->continuedBy(first)
                                         : true;
        if (!continues) {
            // Only a changed text gets here: start afresh.
            reset();
            return update(markdown);
        }

        // Keep every leading block that a safe cut separates from the rest.
        qsizetype cut = preamble.size();
        while (first && cmark_node_next(first)) {
            cmark_node *next = cmark_node_next(first);
            const int line = startLine(next);
            const qsizetype start = starts.at(size_t(line - 1));
            const bool safe = line >= 2 && cmark_node_get_end_line(first) < line && start < input.size() && !input[start].isSpace()
                && isBlankLine(input, starts.at(size_t(line - 2)), start)
                && !(detail::kindOf(first) == NodeKind::List && couldStartListItem(input[start]));
            if (!safe)
                break;
            if (openList || openTable) {
                commit(visitor, detail::kindOf(first), openBlockItems(visitor, first, 0));
                openList.reset();
                openTable.reset();
            } else {
                commit(visitor, detail::kindOf(first), visitor.visit(first, false));
            }
            cut = start;
            first = next;
        }

        // In a list or table still growing, the items or rows that a complete line of the next one
        // follows are finished.
        const NodeKind firstKind = first ? detail::kindOf(first) : NodeKind::Other;
        int openFrom = 0;
        if (firstKind == NodeKind::List) {
            if (!openList) {
                openList.emplace();
                openList->ordered = cmark_node_get_list_type(first) == CMARK_ORDERED_LIST;
                openList->start = cmark_node_get_list_start(first);
                openList->delimiter = cmark_node_get_list_delim(first);
            }
            for (cmark_node *item = cmark_node_first_child(first); item && cmark_node_next(item); item = cmark_node_next(item)) {
                const size_t line = size_t(cmark_node_get_start_line(cmark_node_next(item)));
                if (line >= starts.size()) // the next item's first line is not complete yet
                    break;
                openList->finish(visitor, visitor.visit(item, true, 1));
                cut = starts.at(line - 1);
                ++openFrom;
            }
        } else if (firstKind == NodeKind::Table) {
            const size_t headerLine = size_t(startLine(first));
            const MarkdownTable table = detail::tableFrom(first);
            const QList<MarkdownTable::Row> &rows = table.body.rows;
            qsizetype rowIndex = 0;
            cmark_node *row = cmark_node_first_child(first);
            while (row && cmark_gfm_extensions_get_table_row_is_header(row))
                row = cmark_node_next(row);
            for (; row && cmark_node_next(row); row = cmark_node_next(row), ++rowIndex) {
                const size_t line = size_t(cmark_node_get_start_line(cmark_node_next(row)));
                if (line >= starts.size())
                    break;
                if (!openTable) {
                    // From now on the header and delimiter lines lie before the cut.
                    openTable.emplace();
                    openTable->preamble = input.mid(starts.at(headerLine - 1), starts.at(headerLine + 1) - starts.at(headerLine - 1));
                    openTable->head = table.head;
                }
                openTable->finishedRows.append(rows.at(rowIndex));
                cut = starts.at(line - 1);
            }
            openFrom = int(rowIndex);
        }
        if (cut > preamble.size())
            committedText += QStringView(input).mid(preamble.size(), cut - preamble.size());

        // The rest: what the document walk would append after the kept blocks.
        MarkdownItems window;
        if (!committed.isEmpty())
            window.append(committed.last());
        if (first && lastCommittedKind) {
            if (auto separator = visitor.topLevelSeparator(*lastCommittedKind, firstKind))
                appendText(window, *separator);
        }
        for (cmark_node *block = first; block; block = cmark_node_next(block)) {
            if (block == first && (openList || openTable)) {
                appendItems(window, openBlockItems(visitor, block, openFrom));
                if (cmark_node *next = cmark_node_next(block)) {
                    if (auto separator = visitor.topLevelSeparator(firstKind, detail::kindOf(next)))
                        appendText(window, *separator);
                }
            } else {
                appendItems(window, visitor.visit(block, true));
            }
        }

        // The window's first item has the last settled item as its left neighbour.
        MarkdownItems context;
        const bool hasLeft = committed.size() >= 2;
        if (hasLeft)
            context.append(committed.at(committed.size() - 2));
        context.append(window);
        MarkdownItems rest;
        detail::trimAroundImagesAndDropEmpty(context, hasLeft ? 1 : 0, context.size(), rest);
        return MarkdownResult(settled, std::move(rest));
    }
};

StreamingMarkdownCompiler::StreamingMarkdownCompiler(MarkdownCompiler compiler, MarkdownOptions options)
    : state_(std::make_unique<State>(State{std::move(compiler), std::move(options), {}, {}, {}, {}, {}, {}})) {}

StreamingMarkdownCompiler::~StreamingMarkdownCompiler() = default;
StreamingMarkdownCompiler::StreamingMarkdownCompiler(StreamingMarkdownCompiler &&) noexcept = default;
StreamingMarkdownCompiler &StreamingMarkdownCompiler::operator=(StreamingMarkdownCompiler &&) noexcept = default;

MarkdownResult StreamingMarkdownCompiler::update(const QString &markdown) {
    return state_->update(markdown);
}

qsizetype StreamingMarkdownCompiler::committedLength() const {
    return state_->committedText.size();
}

} // namespace TVKMarkdown
