#include "TVKMarkdown/MarkdownVisitor.h"

#include "TVKMarkdown/MarkdownDocument.h"
#include "TVKMarkdown/TextDirection.h"

#include <QFontMetricsF>
#include <QHash>

#include <cmark-gfm.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <vector>

namespace TVKMarkdown::detail {

namespace {

const QString kNewline = QStringLiteral("\n");
const QString kParagraphBreak = QStringLiteral("\n\n");

bool isBlockWithoutSeparatorBefore(NodeKind kind) {
    return kind == NodeKind::Table || kind == NodeKind::CodeBlock || kind == NodeKind::HtmlBlock ||
           kind == NodeKind::Image;
}

bool needsBlockSeparator(cmark_node *node) {
    cmark_node *next = cmark_node_next(node);
    return cmark_node_parent(node) && next && !isBlockWithoutSeparatorBefore(kindOf(next));
}

bool isUnicodeNewline(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

// Marker widths repeat across lists and compiles; the numbers are kept per thread, the fonts that
// measure them are made and dropped within the call.
qreal measuredWidth(const FontSpec &font, bool defaultFont, const QString &label) {
    thread_local QHash<QString, qreal> cache;
    const QString key =
        defaultFont
            ? label
            : QStringLiteral("%1|%2|%3|%4").arg(font.family).arg(font.pixelSize).arg(font.weight).arg(label);
    if (auto it = cache.constFind(key); it != cache.cend())
        return *it;
    const QFontMetricsF metrics(defaultFont ? QFont() : font.toFont());
    const qreal width = std::ceil(metrics.horizontalAdvance(label));
    cache.insert(key, width);
    return width;
}

ParagraphStyle markerParagraphStyle(const MarkdownOptions &options, bool rtl, QList<TabStop> tabStops,
                                    qreal headIndent) {
    ParagraphStyle style;
    style.tabStops = std::move(tabStops);
    style.headIndent = headIndent;
    style.lineHeightMultiple = options.lineHeightMultiple;
    style.baseWritingDirection = rtl ? WritingDirection::RightToLeft : WritingDirection::LeftToRight;
    style.alignment = rtl ? TextAlignment::Right : TextAlignment::Left;
    return style;
}

// The marker of the list item at index: its number or bullet between tabs. Written by hand: a
// streamed list marks its open item on every update, and QString::arg costs several times this.
QString markerLabel(const MarkdownVisitor::ListLayout &layout, qsizetype index) {
    if (!layout.ordered)
        return QStringLiteral("\t\u2022\t");
    const qint64 number = layout.start + index;
    char16_t label[24];
    qsizetype at = std::size(label);
    label[--at] = u'\t';
    label[--at] = u'.';
    // Digits from the last, of the magnitude (a negative number's too).
    for (quint64 rest = number < 0 ? 0 - quint64(number) : quint64(number);;) {
        label[--at] = char16_t(u'0' + rest % 10);
        rest /= 10;
        if (rest == 0)
            break;
    }
    if (number < 0)
        label[--at] = u'-';
    label[--at] = u'\t';
    return QString(reinterpret_cast<const QChar *>(label + at), std::size(label) - at);
}

// The length of that marker, without making it.
qsizetype markerLabelLength(const MarkdownVisitor::ListLayout &layout, qsizetype index) {
    if (!layout.ordered)
        return 3;
    qsizetype digits = 1;
    for (qint64 number = layout.start + index; number >= 10 || number <= -10; number /= 10)
        ++digits;
    return (layout.start + index < 0 ? 4 : 3) + digits;
}

// The text with a quote's tab at its start and before each later line that holds anything: the
// views indent a quoted line and draw the quote's bar beside it by the tab the line starts with, so a
// line after a soft or hard break, or a later item of a list in the quote, needs one as much as the
// first. An empty line needs none (it breaks no bar).
StyledText quotedLines(const StyledText &text, const SharedAttributes &tab) {
    // Most quoted texts are one line: no line after the first needs a tab, and the text keeps its
    // chunks.
    bool laterLine = false, afterBreak = false;
    text.forEachRun([&](QStringView run, const SharedAttributes &) {
        for (const QChar c : run) {
            laterLine = laterLine || (afterBreak && c != QLatin1Char('\n'));
            afterBreak = c == QLatin1Char('\n');
        }
    });
    if (!laterLine) {
        StyledText quoted = text;
        quoted.prepend(QStringLiteral("\t"), tab);
        return quoted;
    }
    StyledText quoted;
    quoted.append(QLatin1String("\t"), tab);
    afterBreak = false;
    text.forEachRun([&](QStringView run, const SharedAttributes &attributes) {
        while (!run.isEmpty()) {
            if (afterBreak && run.front() != QLatin1Char('\n'))
                quoted.append(QLatin1String("\t"), tab);
            const qsizetype lineEnd = run.indexOf(QLatin1Char('\n'));
            const qsizetype length = lineEnd < 0 ? run.size() : lineEnd + 1;
            quoted.append(run.first(length), attributes);
            afterBreak = lineEnd >= 0;
            run = run.sliced(length);
        }
    });
    return quoted;
}

// Where the lines of a list item's text after its first start, for those that take the item's
// indent: every line that holds anything, unless a list nested in the item leads it with its own
// marker or indent. A line that a quote in the item starts gets the indent before its quote's tab,
// so the quote stands inside the item.
QList<qsizetype> indentedLineStarts(const StyledText &text) {
    QList<qsizetype> starts;
    qsizetype at = 0;
    bool afterBreak = false;
    text.forEachRun([&](QStringView run, const SharedAttributes &attributes) {
        const bool nestedListLine = attributes->listDepth && !attributes->quoteDepth;
        for (qsizetype i = 0; i < run.size();) {
            if (afterBreak && run.at(i) != QLatin1Char('\n') && !nestedListLine)
                starts.append(at + i);
            const qsizetype lineEnd = run.indexOf(QLatin1Char('\n'), i);
            afterBreak = lineEnd >= 0;
            if (lineEnd < 0)
                break;
            i = lineEnd + 1;
        }
        at += run.size();
    });
    return starts;
}

// Appends one run to the text the items end with, as appendText of that run alone would.
void appendRun(MarkdownItems &items, QStringView text, const SharedAttributes &attributes) {
    if (items.isEmpty() || !items.last().isText())
        items.append(MarkdownItem{StyledText()});
    std::get<StyledText>(items.last().value).append(text, attributes);
}

// Appends a marked text of a list item.
void appendIndentedLines(MarkdownItems &items, const SharedAttributes &marker, const StyledText &text) {
    // The views lay a line out by the tabs it starts with: the marker's tabs without its label put
    // a later line (after a break, or another paragraph or quote of the item) under the item's
    // text, as its wrapped lines are.
    qsizetype from = 0;
    for (const qsizetype start : indentedLineStarts(text)) {
        appendText(items, text.mid(from, start - from));
        appendRun(items, QStringLiteral("\t\t"), marker);
        from = start;
    }
    appendText(items, from == 0 ? text : text.mid(from, text.length() - from));
}

bool isLeaf(NodeKind kind) {
    switch (kind) {
    case NodeKind::Text:
    case NodeKind::SoftBreak:
    case NodeKind::LineBreak:
    case NodeKind::Code:
    case NodeKind::HtmlInline:
    case NodeKind::CodeBlock:
    case NodeKind::HtmlBlock:
    case NodeKind::ThematicBreak:
        return true;
    default:
        return false;
    }
}

// A depth-first walk over a subtree, with the events cmark's iterator gives (a node that can hold
// children is entered and exited, a leaf only entered), made from the nodes' links: cheaper than
// the library's iterator, and a node's earlier siblings may be freed as the walk goes.
class TreeWalk {
public:
    explicit TreeWalk(cmark_node *root)
        : root_(root) {}

    bool next() {
        if (!node_) {
            node_ = root_;
            exiting_ = false;
            return true;
        }
        if (!exiting_ && !isLeaf(kindOf(node_))) {
            if (cmark_node *child = cmark_node_first_child(node_)) {
                node_ = child;
                return true;
            }
            exiting_ = true;
            return true;
        }
        if (node_ == root_)
            return false;
        if (cmark_node *sibling = cmark_node_next(node_)) {
            node_ = sibling;
            exiting_ = false;
            return true;
        }
        node_ = cmark_node_parent(node_);
        exiting_ = true;
        return true;
    }
    // Leaves the node just entered without walking its children.
    void skipChildren() { exiting_ = true; }
    cmark_node *node() const { return node_; }
    bool exiting() const { return exiting_; }

private:
    cmark_node *root_;
    cmark_node *node_ = nullptr;
    bool exiting_ = false;
};

} // namespace

QString trimmedNewlines(QStringView text) {
    qsizetype start = 0, end = text.size();
    while (start < end && isUnicodeNewline(text.at(start)))
        ++start;
    while (end > start && isUnicodeNewline(text.at(end - 1)))
        --end;
    return text.mid(start, end - start).toString();
}

struct MarkdownVisitor::Frame {
    cmark_node *node = nullptr;
    NodeKind kind = NodeKind::Other;
    MarkdownItems items;
    QList<MarkdownItems> parts; // a list's items or a quote's children, kept apart
    int listAncestors = 0;
    int quoteAncestors = 0;
    int style = Plain;       // the spans around the runs made inside this frame, up to a link
    int outerStyle = Plain;  // of a link: the spans around the link itself
    MarkdownItems linkChild; // of a link: the items of the child being walked
    bool flattened = false;  // a list or quote beyond kMaxNesting: rendered at the cap
};

namespace {

bool isSpan(NodeKind kind) {
    return kind == NodeKind::Emph || kind == NodeKind::Strong || kind == NodeKind::Strikethrough;
}

// An open emphasis, strong or strikethrough span. Spans collect nothing of their own: their runs
// carry the span's style and go to the frame below them. So a span is two numbers, not a frame,
// which keeps spans nested a hundred thousand deep cheap.
struct OpenSpan {
    int style = Plain; // the styles of this span and of the spans around it, up to a link
    size_t frames = 0; // how many frames were open when it opened: it sits on the top one
};

} // namespace

MarkdownVisitor::MarkdownVisitor(const MarkdownOptions &options,
                                 const QList<CustomLinkParser> &customLinkParsers)
    : context_(options, customLinkParsers)
    , newline_(plainRun(context_, kNewline))
    , paragraphBreak_(plainRun(context_, kParagraphBreak)) {}

MarkdownItems MarkdownVisitor::visit(cmark_node *root, bool withOwnSeparator, int listAncestors) const {
    return walk(root, withOwnSeparator, listAncestors, 0, false);
}

MarkdownItems MarkdownVisitor::consume(cmark_node *document) const {
    return walk(document, true, 0, 0, true);
}

// The chain is made outwards without its nodes: its quotes hold one child each and add no
// separator, and those past kMaxNesting pass their child's items on as they are.
MarkdownItems MarkdownVisitor::quoteChain(cmark_node *content, int depth, int listAncestors) const {
    QList<MarkdownItems> parts;
    for (cmark_node *block = cmark_node_first_child(content); block; block = cmark_node_next(block))
        parts.append(walk(block, true, listAncestors, depth, false));
    // The quotes past the depth take their children's items together, the rest each in turn.
    const int unflattened = qMax(0, kMaxNesting - listAncestors);
    if (depth > unflattened) {
        MarkdownItems items;
        for (const MarkdownItems &part : std::as_const(parts))
            appendItems(items, part);
        parts = {std::move(items)};
    }
    for (int quoteAncestors = qMin(depth, unflattened) - 1; quoteAncestors >= 0; --quoteAncestors)
        parts = {quoteItems(parts, quoteAncestors)};
    return parts.isEmpty() ? MarkdownItems{} : parts.first();
}

MarkdownItems MarkdownVisitor::walk(cmark_node *root, bool withOwnSeparator, int listAncestors,
                                    int quoteAncestors, bool freeVisited) const {
    std::vector<Frame> stack;
    std::vector<OpenSpan> spans;
    MarkdownItems result;
    // Items go to the top frame, which collects for the spans above it too.
    auto deliver = [&](MarkdownItems items) {
        if (stack.empty())
            result = std::move(items);
        else
            addChild(stack.back(), std::move(items));
    };
    auto insideSpan = [&] { return !spans.empty() && spans.back().frames == stack.size(); };
    auto currentStyle = [&] { return insideSpan() ? spans.back().style : stack.back().style; };

    TreeWalk tree(root);
    while (tree.next()) {
        cmark_node *node = tree.node();
        if (tree.exiting()) {
            // A span's runs went to the frame below it as they were made.
            if (node != root && isSpan(kindOf(node))) {
                spans.pop_back();
                continue;
            }
            Frame frame = std::move(stack.back());
            stack.pop_back();
            if (frame.kind == NodeKind::Link)
                flushLinkChild(frame);
            deliver(finish(frame, withOwnSeparator || node != root));
            continue;
        }
        // Every earlier sibling has been walked whole: a walk that owns the tree lets it go, so the
        // tree shrinks while the items grow.
        if (freeVisited && node != root) {
            if (cmark_node *previous = cmark_node_previous(node))
                cmark_node_free(previous);
        }
        // A link offers each of its children's text to the custom parsers by itself.
        if (!stack.empty() && stack.back().kind == NodeKind::Link && !insideSpan())
            flushLinkChild(stack.back());
        const NodeKind kind = kindOf(node);
        switch (kind) {
        case NodeKind::Table:
            deliver({MarkdownItem{tableFrom(node)}});
            tree.skipChildren();
            break;
        case NodeKind::Image: {
            // The alternative text is not shown; the walk skips it. Spans keep only text.
            MarkdownItems items;
            const auto url = urlFrom(QString::fromUtf8(cmark_node_get_url(node)));
            if (url && isAllowedImageUrl(*url) && !insideSpan()) {
                const QString title = QString::fromUtf8(cmark_node_get_title(node));
                items.append(
                    MarkdownItem{MarkdownImage{*url, title.isEmpty() ? std::nullopt : std::optional(title)}});
            }
            deliver(std::move(items));
            tree.skipChildren();
            break;
        }
        case NodeKind::Text:
        case NodeKind::HtmlInline:
        case NodeKind::SoftBreak:
        case NodeKind::LineBreak:
        case NodeKind::Code: {
            // Runs join the collecting frame's text at once.
            Frame *sink = stack.empty() ? nullptr : &stack.back();
            const int style = stack.empty() ? Plain : currentStyle();
            if (sink && sink->kind != NodeKind::List && sink->kind != NodeKind::BlockQuote) {
                appendInline(sink->kind == NodeKind::Link ? sink->linkChild : sink->items, node, kind, style);
            } else {
                MarkdownItems items;
                appendInline(items, node, kind, style);
                deliver(std::move(items));
            }
            break;
        }
        case NodeKind::CodeBlock:
        case NodeKind::HtmlBlock:
        case NodeKind::ThematicBreak:
            deliver(leafItems(node, kind));
            break;
        default: {
            if (!stack.empty() && isSpan(kind)) {
                const int flag = kind == NodeKind::Emph ? Italic : kind == NodeKind::Strong ? Bold : Struck;
                spans.push_back(OpenSpan{currentStyle() | flag, stack.size()});
                break;
            }
            Frame frame;
            frame.node = node;
            frame.kind = kind;
            if (stack.empty()) {
                frame.listAncestors = listAncestors;
                frame.quoteAncestors = quoteAncestors;
            } else {
                const Frame &parent = stack.back();
                frame.listAncestors = parent.listAncestors + (parent.kind == NodeKind::List ? 1 : 0);
                frame.quoteAncestors = parent.quoteAncestors + (parent.kind == NodeKind::BlockQuote ? 1 : 0);
                if (kind == NodeKind::Link)
                    frame.outerStyle = currentStyle();
                else if (kind == NodeKind::Other)
                    frame.style = currentStyle();
            }
            frame.flattened = (kind == NodeKind::List || kind == NodeKind::BlockQuote) &&
                              frame.listAncestors + frame.quoteAncestors >= kMaxNesting;
            stack.push_back(std::move(frame));
            break;
        }
        }
    }
    return result;
}

void MarkdownVisitor::flushLinkChild(Frame &link) const {
    if (link.linkChild.isEmpty())
        return;
    MarkdownLink target;
    const QString destination = QString::fromUtf8(cmark_node_get_url(link.node));
    const QString title = QString::fromUtf8(cmark_node_get_title(link.node));
    if (!destination.isEmpty())
        target.destination = destination;
    if (!title.isEmpty())
        target.title = title;
    for (const auto &item : std::exchange(link.linkChild, {})) {
        if (!item.isText())
            continue;
        StyledText text = linkText(context_, target, *item.text());
        applyStyle(text, link.outerStyle);
        appendText(link.items, text);
    }
}

void MarkdownVisitor::appendInline(MarkdownItems &items, cmark_node *node, NodeKind kind, int style) const {
    if (items.isEmpty() || !items.last().isText())
        items.append(MarkdownItem{StyledText()});
    StyledText &text = std::get<StyledText>(items.last().value);
    if (kind == NodeKind::SoftBreak || kind == NodeKind::LineBreak) {
        // A hard break is a line break too, never text run together.
        text.append(QLatin1String("\n"), context_.text(false, style));
        return;
    }
    const QByteArrayView literal = literalBytes(node);
    const bool ascii = std::all_of(literal.begin(), literal.end(), [](char c) { return (c & 0x80) == 0; });
    if (ascii) {
        // ASCII holds no right-to-left letter: no direction test, no decoding.
        text.append(QLatin1String(literal.data(), literal.size()),
                    kind == NodeKind::Code ? context_.code(style) : context_.text(false, style));
        return;
    }
    const QString decoded = QString::fromUtf8(literal);
    if (kind == NodeKind::Code) {
        text.append(decoded, context_.code(style));
        return;
    }
    const bool rtl = !context_.options.disableRTLDetection && isRightToLeft(decoded);
    text.append(decoded, context_.text(rtl, style));
}

MarkdownItems MarkdownVisitor::leafItems(cmark_node *node, NodeKind kind) const {
    switch (kind) {
    case NodeKind::CodeBlock: {
        const QString info = QString::fromUtf8(cmark_node_get_fence_info(node));
        return {MarkdownItem{MarkdownCode{trimmedNewlines(literalOf(node)),
                                          info.isEmpty() ? std::nullopt : std::optional(info)}}};
    }
    case NodeKind::HtmlBlock:
        return {MarkdownItem{MarkdownCode{literalOf(node), QStringLiteral("html")}}};
    default: // thematic breaks show nothing
        return {};
    }
}

void MarkdownVisitor::addChild(Frame &parent, MarkdownItems items) const {
    switch (parent.kind) {
    case NodeKind::List:
    case NodeKind::BlockQuote:
        if (parent.flattened)
            appendItems(parent.items, items);
        else
            parent.parts.append(std::move(items));
        return;
    case NodeKind::Heading:
        for (const auto &item : items) {
            if (item.isText())
                appendText(parent.items, *item.text());
        }
        return;
    case NodeKind::Link:
        appendItems(parent.linkChild, items);
        return;
    default:
        appendItems(parent.items, items);
        return;
    }
}

void MarkdownVisitor::addSeparator(MarkdownItems &items, const Frame &frame) const {
    if (!needsBlockSeparator(frame.node))
        return;
    switch (frame.kind) {
    case NodeKind::Paragraph:
    case NodeKind::List:
        appendText(items, frame.listAncestors > 0 ? newline_ : paragraphBreak_);
        return;
    case NodeKind::Heading:
    case NodeKind::BlockQuote:
        appendText(items, paragraphBreak_);
        return;
    default:
        return;
    }
}

MarkdownItems MarkdownVisitor::finish(Frame &frame, bool withOwnSeparator) const {
    MarkdownItems items;
    switch (frame.kind) {
    case NodeKind::Heading: {
        const int level = cmark_node_get_heading_level(frame.node);
        items = std::move(frame.items);
        for (auto &item : items)
            applyHeadingFont(std::get<StyledText>(item.value), level, context_.options.textScale);
        break;
    }
    case NodeKind::Item:
        items = std::move(frame.items);
        if (cmark_node_next(frame.node))
            appendText(items, newline_);
        return items;
    case NodeKind::List:
        items = frame.flattened ? std::move(frame.items) : listItems(frame);
        break;
    case NodeKind::BlockQuote:
        items = frame.flattened ? std::move(frame.items) : quoteItems(frame.parts, frame.quoteAncestors);
        break;
    default:
        items = std::move(frame.items);
        break;
    }
    if (withOwnSeparator)
        addSeparator(items, frame);
    return items;
}

MarkdownItems MarkdownVisitor::listItems(Frame &frame) const {
    const ListLayout layout =
        listLayout(cmark_node_get_list_type(frame.node) == CMARK_ORDERED_LIST,
                   cmark_node_get_list_start(frame.node), frame.listAncestors, frame.parts.size(),
                   listIsRightToLeft(frame.parts.isEmpty() ? nullptr : &frame.parts.first()));
    MarkdownItems items;
    reserveMarkedText(items, layout, frame.parts);
    for (qsizetype index = 0; index < frame.parts.size(); ++index) {
        appendListItem(items, layout, index, frame.parts.at(index));
        frame.parts[index] = {}; // marked: the item's own copy can go
    }
    return items;
}

bool MarkdownVisitor::listIsRightToLeft(const MarkdownItems *firstItem) const {
    return !context_.options.disableRTLDetection && firstItem && firstTextIsRightToLeft(*firstItem);
}

MarkdownVisitor::ListLayout MarkdownVisitor::listLayout(bool ordered, int start, int depth,
                                                        qsizetype itemCount, bool rtl) const {
    const MarkdownOptions &options = context_.options;
    // The widest label's characters (its number, a sign and the period), counted without making it:
    // a streamed list asks for its layout on every update.
    const qsizetype widestLength = markerLabelLength(ListLayout{true, start, {}}, itemCount - 1) - 2;
    // Digits are all as wide as each other in the number font: lists whose widest labels have as
    // many characters, at one depth and in one direction, share their marker attributes.
    const quint64 key =
        (quint64(widestLength) << 34) | (quint64(quint32(depth)) << 2) | (ordered ? 2 : 0) | (rtl ? 1 : 0);
    SharedAttributes &marker = markerAttributes_[ordered ? key : key & ~(quint64(0xFFFF) << 34)];
    if (!marker) {
        const QString widest = QString::number(start + itemCount - 1) + QLatin1Char('.');
        const FontSpec numberFont = FontSpec::monospacedDigitSystem(options.font.pixelSize);
        const qreal markerWidth = ordered ? measuredWidth(numberFont, false, widest)
                                          : measuredWidth({}, true, QStringLiteral("\u2022"));
        const qreal first = depth * 20 + markerWidth;
        TextAttributes attributes;
        attributes.paragraphStyle =
            markerParagraphStyle(options, rtl,
                                 {TabStop{first, rtl ? TabAlignment::Left : TabAlignment::Right},
                                  TabStop{first + 8, rtl ? TabAlignment::Right : TabAlignment::Left}},
                                 first + 8);
        attributes.font = ordered ? numberFont : options.font;
        attributes.foregroundColor = options.textColor;
        attributes.kern = options.kern;
        attributes.listDepth = depth;
        marker = std::make_shared<const TextAttributes>(std::move(attributes));
    }
    return ListLayout{ordered, start, marker};
}

void MarkdownVisitor::reserveMarkedText(MarkdownItems &items, const ListLayout &layout,
                                        const QList<MarkdownItems> &parts) const {
    // Most lists hold text alone and end as one text: room for every item and its marker at once,
    // rather than growing (and moving) a long list's runs again and again.
    if (parts.isEmpty())
        return;
    StyledText::Size size;
    for (qsizetype index = 0; index < parts.size(); ++index) {
        const MarkdownItems &part = parts.at(index);
        const std::optional<StyledText::Size> text =
            part.size() == 1 && part.first().isText() ? part.first().text()->flatSize() : std::nullopt;
        if (!text)
            return;
        size.characters += text->characters + markerLabelLength(layout, index);
        size.runs += text->runs + 1;
    }
    items.append(MarkdownItem{StyledText()});
    std::get<StyledText>(items.last().value).reserve(size);
}

void MarkdownVisitor::appendListItem(MarkdownItems &items, const ListLayout &layout, qsizetype index,
                                     const MarkdownItems &item) const {
    const QString label = markerLabel(layout, index);
    for (const auto &part : item) {
        const StyledText *text = part.text();
        if (!text || text->isEmpty()) {
            appendItems(items, {part});
            continue;
        }
        // The marker goes before the text without its leading line breaks; a text of nothing else
        // stays as it was, unmarked. Appended one after the other, the marker and the text join as
        // the marked text would.
        if (text->startsWithNewline()) {
            StyledText trimmed = *text;
            trimmed.trimNewlines(true);
            if (trimmed.isEmpty()) {
                appendItems(items, {part});
                continue;
            }
            appendRun(items, label, layout.marker);
            appendIndentedLines(items, layout.marker, trimmed);
            continue;
        }
        appendRun(items, label, layout.marker);
        appendIndentedLines(items, layout.marker, *text);
    }
}

MarkdownItems MarkdownVisitor::quoteItems(const QList<MarkdownItems> &parts, int depth) const {
    const MarkdownOptions &options = context_.options;
    const bool rtl =
        !options.disableRTLDetection && !parts.isEmpty() && firstTextIsRightToLeft(parts.first());
    const qreal stop = depth * 20 + 15;
    TextAttributes quote;
    quote.paragraphStyle = markerParagraphStyle(
        options, rtl, {TabStop{stop, rtl ? TabAlignment::Right : TabAlignment::Left}}, stop);
    quote.font = options.font;
    quote.foregroundColor = options.textColor;
    quote.kern = options.kern;
    quote.listDepth = depth;
    quote.quoteDepth = depth;
    const SharedAttributes quoteAttributes = std::make_shared<const TextAttributes>(quote);

    // Code, tables and images inside a quote stay, between the quote's texts, rather than vanish.
    MarkdownItems items{MarkdownItem{StyledText()}};
    for (const auto &part : parts) {
        for (const auto &item : part) {
            if (!item.isText()) {
                appendItems(items, {item});
                continue;
            }
            appendText(items, quotedLines(*item.text(), quoteAttributes));
        }
    }
    return items;
}

std::optional<StyledText> MarkdownVisitor::separatorBetween(NodeKind block, NodeKind next,
                                                            int listAncestors) const {
    if (isBlockWithoutSeparatorBefore(next))
        return std::nullopt;
    switch (block) {
    case NodeKind::Paragraph:
    case NodeKind::List:
        return listAncestors > 0 ? newline_ : paragraphBreak_;
    case NodeKind::Heading:
    case NodeKind::BlockQuote:
        return paragraphBreak_;
    default:
        return std::nullopt;
    }
}

void trimAroundImagesAndDropEmpty(const MarkdownItems &items, qsizetype from, qsizetype to,
                                  MarkdownItems &out) {
    for (qsizetype i = from; i < to; ++i) {
        const MarkdownItem &item = items.at(i);
        if (!item.isText()) {
            out.append(item);
            continue;
        }
        const bool imageBefore = i > 0 && items.at(i - 1).isImage();
        const bool imageAfter = i + 1 < items.size() && items.at(i + 1).isImage();
        if (!imageBefore && !imageAfter) {
            if (!item.text()->isEmpty())
                out.append(item);
            continue;
        }
        StyledText text = *item.text();
        if (imageAfter)
            text.trimNewlines(false);
        if (imageBefore)
            text.trimNewlines(true);
        if (!text.isEmpty())
            out.append(MarkdownItem{std::move(text)});
    }
}

void trimAroundImagesAndDropEmpty(MarkdownItems &items) {
    MarkdownItems out;
    out.reserve(items.size());
    trimAroundImagesAndDropEmpty(items, 0, items.size(), out);
    items = std::move(out);
}

} // namespace TVKMarkdown::detail
