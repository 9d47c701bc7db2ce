/*
 * Accumulates the rendered items of a growing list or table, so that an update converts only its
 * open tail. finish() converts a completed item or row once, stores it and gathers the reference
 * labels of its source; appendItems() and items() then put the open nodes of a fresh parse behind
 * what is stored. Before reusing stored state with a new parse, continuedBy() tells whether the
 * parsed block still matches. A list also caches its marked text, which holds only as long as its
 * layout stays equal.
 */
#include "TVKMarkdown/OpenBlocks.h"

#include "TVKMarkdown/BlockStream.h"
#include "TVKMarkdown/MarkdownDocument.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

namespace TVKMarkdown::detail {

namespace {

bool isOrdered(cmark_node *list) {
    return cmark_node_get_list_type(list) == CMARK_ORDERED_LIST;
}

// The body rows of a table node from index `from` on.
QList<cmark_node *> bodyRows(cmark_node *table, int from) {
    QList<cmark_node *> rows;
    int index = 0;
    for (cmark_node *row = cmark_node_first_child(table); row; row = cmark_node_next(row)) {
        if (cmark_gfm_extensions_get_table_row_is_header(row))
            continue;
        // Header rows don't advance the index, so `from` counts body rows only: with 2, the third
        // body row is the first returned.
        if (index++ >= from)
            rows.append(row);
    }
    return rows;
}

} // namespace

OpenList::OpenList(cmark_node *list, qsizetype begin, int depth)
    : ordered_(isOrdered(list))
    , start_(cmark_node_get_list_start(list))
    , delimiter_(cmark_node_get_list_delim(list))
    , depth_(depth)
    , begin_(begin) {}

// Defined here, where BlockStream is a complete type: the header only declares it, and the
// unique_ptr in followed_ needs the full type to delete it.
OpenList::~OpenList() = default;

// The start number is not compared, since a continuation begins at a later item and so may carry a
// different number.
bool OpenList::continuedBy(cmark_node *list) const {
    return kindOf(list) == NodeKind::List && isOrdered(list) == ordered_ &&
           cmark_node_get_list_delim(list) == delimiter_;
}

void OpenList::appendItems(const MarkdownVisitor &visitor, cmark_node *continuation, int open,
                           MarkdownItems &out) {
    QList<MarkdownItems> openItems;
    int index = 0;
    for (cmark_node *item = cmark_node_first_child(continuation); item;
         item = cmark_node_next(item), ++index) {
        // Items before `open` are skipped, so they must have gone through finish() already or they
        // would be absent from the output.
        if (index >= open)
            openItems.append(visitor.visit(item, true, depth_ + 1));
    }
    appendMarked(visitor, openItems, out);
}

void OpenList::appendItems(const MarkdownVisitor &visitor, const MarkdownItems &lastItem,
                           MarkdownItems &out) {
    appendMarked(visitor, {lastItem}, out);
}

void OpenList::appendMarked(const MarkdownVisitor &visitor, const QList<MarkdownItems> &open,
                            MarkdownItems &out) {
    if (flattened()) {
        TVKMarkdown::appendItems(out, marked_);
        for (const MarkdownItems &item : open)
            TVKMarkdown::appendItems(out, item);
        return;
    }
    const qsizetype count = finished_.size() + open.size();
    const MarkdownItems *firstItem = !finished_.isEmpty() ? &finished_.first()
                                     : open.isEmpty()     ? nullptr
                                                          : &open.first();
    // A finished first item's direction is read once: a streamed list asks for its layout on every
    // update.
    if (!finished_.isEmpty() && !rightToLeft_)
        rightToLeft_ = visitor.listIsRightToLeft(firstItem);
    // While no item is finished, the direction is computed afresh and not stored, because the open
    // first item may still change.
    const auto current = visitor.listLayout(
        ordered_, start_, depth_, count, rightToLeft_ ? *rightToLeft_ : visitor.listIsRightToLeft(firstItem));
    // A changed layout invalidates the markers of earlier items too. If a tenth item widens the
    // labels of a list numbered from 1, the nine before it are marked again from finished_.
    if (!layout_ || !(*layout_ == current)) {
        layout_ = current;
        marked_.clear();
        for (qsizetype at = 0; at < finished_.size(); ++at)
            visitor.appendListItem(marked_, current, at, finished_.at(at));
        if (!marked_.isEmpty() && marked_.last().isText())
            std::get<StyledText>(marked_.last().value).seal();
    }
    TVKMarkdown::appendItems(out, marked_);
    for (qsizetype at = 0; at < open.size(); ++at)
        visitor.appendListItem(out, current, finished_.size() + at, open.at(at));
}

void OpenList::finish(const MarkdownVisitor &visitor, cmark_node *item, QStringView source) {
    MarkdownItems items = visitor.visit(item, true, depth_ + 1);
    labels_ += referenceLabels(source);
    if (flattened()) {
        // Nothing marks the items: they are kept joined as they will show.
        TVKMarkdown::appendItems(marked_, items);
    } else {
        // Stored before the layout check: without a layout, the next appendMarked() builds marked_
        // from finished_, this item included.
        finished_.append(std::move(items));
        // Still the layout of the whole list unless the next update says otherwise.
        if (!layout_)
            return;
        visitor.appendListItem(marked_, *layout_, finished_.size() - 1, finished_.last());
    }
    if (!marked_.isEmpty() && marked_.last().isText())
        std::get<StyledText>(marked_.last().value).seal();
}

void OpenList::follow(const MarkdownVisitor &visitor, int column) {
    followed_.emplace(FollowedItem{column, std::make_unique<BlockStream>(visitor, depth_ + 1), {}, 0, 0, {}});
}

OpenTable::OpenTable(cmark_node *table, QString preamble, qsizetype begin)
    : preamble_(std::move(preamble))
    , begin_(begin)
    , head_{rowFrom(cmark_node_first_child(table)).cells} {}

bool OpenTable::continuedBy(cmark_node *table) const {
    return kindOf(table) == NodeKind::Table && tableHeaderLine(table) == 1 &&
           rowFrom(cmark_node_first_child(table)).cells == head_.cells;
}

bool OpenTable::overCap(qsizetype openRows) const {
    // The 1 is the header row, and a head without cells counts as one column. With 3 columns, 10
    // finished and 2 open rows, that is 13 * 3 = 39 cells.
    return (1 + finished_.size() + openRows) * qMax<qsizetype>(1, head_.cells.size()) > kMaxTableCells;
}

MarkdownItems OpenTable::items(cmark_node *continuation, int open) const {
    MarkdownTable table;
    table.head = head_;
    table.body.rows = finished_;
    // Only the open rows are read; the finished ones were read when they finished.
    for (cmark_node *row : bodyRows(continuation, open))
        table.body.rows.append(rowFrom(row));
    return {MarkdownItem{std::move(table)}};
}

void OpenTable::finish(cmark_node *row, QStringView source) {
    finished_.append(rowFrom(row));
    labels_ += referenceLabels(source);
}

} // namespace TVKMarkdown::detail
