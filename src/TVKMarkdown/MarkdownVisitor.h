#pragma once
// MarkdownVisitor: walks a cmark-gfm subtree into render items. The walk keeps its own stack (the
// parser accepts nesting far deeper than a thread's stack would), and lists and quotes nested more
// than kMaxNesting deep are rendered at that depth. Internal to the module.
#include "TVKMarkdown/InlineStyling.h"
#include "TVKMarkdown/MarkdownDocument.h"

#include <QHash>

struct cmark_node;

namespace TVKMarkdown::detail {

class MarkdownVisitor {
public:
    static constexpr int kMaxNesting = 32;

    MarkdownVisitor(const MarkdownOptions &options, const QList<CustomLinkParser> &customLinkParsers);

    // The items of node and its subtree. With withOwnSeparator false, the separator that node would
    // add after itself is left out (the caller adds it once the next block is known). A node visited
    // on its own inside lists (an item of a top-level list) says how many lists enclose it.
    MarkdownItems visit(cmark_node *node, bool withOwnSeparator = true, int listAncestors = 0) const;
    // The items of a whole document that nothing reads afterwards: each node is freed once the walk
    // is past it, so the tree and the items are not held in full at once.
    MarkdownItems consume(cmark_node *document) const;
    // The items of a block quote that is the only child of the quote around it, `depth` quotes deep,
    // the innermost holding the blocks of `content` (a document of their own): as the walk makes them
    // of the outermost quote, a child of a document or list item with listAncestors lists around.
    MarkdownItems quoteChain(cmark_node *content, int depth, int listAncestors = 0) const;

    const StyleContext &styles() const { return context_; }

    // How a list marks its items: numbers from start (or bullets), the tab stops of its depth and
    // widest label, the direction of its first item.
    struct ListLayout {
        bool ordered = false;
        int start = 1;
        SharedAttributes marker;
        bool operator==(const ListLayout &other) const {
            return ordered == other.ordered && start == other.start &&
                   (marker == other.marker || *marker == *other.marker);
        }
    };
    ListLayout listLayout(bool ordered, int start, int depth, qsizetype itemCount, bool rightToLeft) const;
    // Whether a list whose first item is this (none yet: null) reads from the right.
    bool listIsRightToLeft(const MarkdownItems *firstItem) const;
    // Appends the items of the list item at index, its texts marked and their later lines indented.
    void appendListItem(MarkdownItems &items, const ListLayout &layout, qsizetype index,
                        const MarkdownItems &item) const;

    // The separator a block of kind block adds before a next block of kind next, both children of a
    // document or list item with listAncestors lists around; nothing when it adds none.
    std::optional<StyledText> separatorBetween(NodeKind block, NodeKind next, int listAncestors = 0) const;

private:
    struct Frame;

    // quoteAncestors: the quotes around root's children, when root is not one of them.
    MarkdownItems walk(cmark_node *root, bool withOwnSeparator, int listAncestors, int quoteAncestors,
                       bool freeVisited) const;
    // Appends the run of an inline leaf (text, inline code, inline HTML, a break) to the text the
    // items end with.
    void appendInline(MarkdownItems &items, cmark_node *node, NodeKind kind, int style) const;
    MarkdownItems leafItems(cmark_node *node, NodeKind kind) const;
    void addChild(Frame &parent, MarkdownItems items) const;
    // Styles the text of the link's child just walked (its custom parsers first) into the link's items.
    void flushLinkChild(Frame &link) const;
    MarkdownItems finish(Frame &frame, bool withOwnSeparator) const;
    MarkdownItems listItems(Frame &frame) const;
    // Starts the items of a list whose items are all flat texts with one text holding room for them
    // all, marked; leaves other lists' items as they are.
    void reserveMarkedText(MarkdownItems &items, const ListLayout &layout,
                           const QList<MarkdownItems> &parts) const;
    // A quote's items from those of its children, `depth` quotes around it.
    MarkdownItems quoteItems(const QList<MarkdownItems> &parts, int depth) const;
    void addSeparator(MarkdownItems &items, const Frame &frame) const;

    StyleContext context_;
    // The separators, made once: a walk adds one after most blocks.
    StyledText newline_;
    StyledText paragraphBreak_;
    // List markers' attributes, made once per kind of list (see listLayout).
    mutable QHash<quint64, SharedAttributes> markerAttributes_;
};

// A code block's literal without the line breaks (any Unicode newline) at its ends.
QString trimmedNewlines(QStringView text);

// Post-processing of a full item list: trims the line breaks next to images, drops empty texts.
void trimAroundImagesAndDropEmpty(MarkdownItems &items);
// The same for the items from..to-1 of a list whose neighbours outside that range are items too;
// the results are appended to out. Each item's outcome depends only on its neighbours' kinds.
void trimAroundImagesAndDropEmpty(const MarkdownItems &items, qsizetype from, qsizetype to,
                                  MarkdownItems &out);

} // namespace TVKMarkdown::detail
