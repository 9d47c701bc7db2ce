#include "TVKMarkdown/StreamingMarkdownCompiler.h"

#include "TVKMarkdown/MarkdownDocument.h"
#include "TVKMarkdown/MarkdownVisitor.h"

#include <cmark-gfm.h>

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

bool isCodeKind(NodeKind kind) {
    return kind == NodeKind::CodeBlock || kind == NodeKind::HtmlBlock;
}

} // namespace

struct StreamingMarkdownCompiler::State {
    MarkdownCompiler compiler;
    MarkdownOptions options;

    QString committedText;       // the text of the kept blocks, up to the cut
    MarkdownItems committed;     // their items, as the document walk appends them, before clean-up
    std::optional<NodeKind> lastCommittedKind; // decides the separator before the next block
    MarkdownItems settled;       // clean-up of committed[0 .. size-2]: those neighbours are final

    void reset() {
        committedText.clear();
        committed.clear();
        lastCommittedKind.reset();
        settled.clear();
    }

    // Whether the tail, outside its top-level code and HTML blocks, holds "]:", which every link
    // reference definition does.
    static bool mayHoldDefinitions(QStringView tail, const std::vector<qsizetype> &starts, cmark_node *document) {
        qsizetype from = 0;
        auto scan = [&](qsizetype to) {
            return QStringView(tail).mid(from, to - from).contains(u"]:");
        };
        for (cmark_node *block = cmark_node_first_child(document); block; block = cmark_node_next(block)) {
            if (!isCodeKind(detail::kindOf(block)))
                continue;
            const qsizetype begin = starts.at(size_t(cmark_node_get_start_line(block) - 1));
            const size_t endLine = size_t(cmark_node_get_end_line(block));
            const qsizetype end = endLine < starts.size() ? starts.at(endLine) : tail.size();
            if (scan(begin))
                return true;
            from = end;
        }
        return scan(tail.size());
    }

    void commit(detail::MarkdownVisitor &visitor, cmark_node *block) {
        const NodeKind kind = detail::kindOf(block);
        const qsizetype settledBefore = qMax<qsizetype>(0, committed.size() - 1);
        if (lastCommittedKind) {
            if (auto separator = visitor.topLevelSeparator(*lastCommittedKind, kind))
                appendText(committed, *separator);
        }
        appendItems(committed, visitor.visit(block, false));
        lastCommittedKind = kind;
        // Items before the last have both neighbours for good now; their clean-up is final.
        detail::trimAroundImagesAndDropEmpty(committed, settledBefore, committed.size() - 1, settled);
    }

    MarkdownResult update(const QString &markdown) {
        if (!QStringView(markdown).startsWith(committedText))
            reset();
        const QStringView tail = QStringView(markdown).mid(committedText.size());
        const detail::DocumentPtr document = detail::parseMarkdown(tail.toUtf8());
        const std::vector<qsizetype> starts = lineStarts(tail);
        if (mayHoldDefinitions(tail, starts, document.get()))
            return compiler.result(markdown, options);

        detail::MarkdownVisitor visitor(options, compiler.customLinkParsers());
        // Keep every leading block that a safe cut separates from the rest.
        cmark_node *first = cmark_node_first_child(document.get());
        qsizetype cut = 0;
        while (first && cmark_node_next(first)) {
            cmark_node *next = cmark_node_next(first);
            const int line = cmark_node_get_start_line(next);
            const qsizetype start = starts.at(size_t(line - 1));
            const bool safe = line >= 2 && start < tail.size() && !tail[start].isSpace()
                && isBlankLine(tail, starts.at(size_t(line - 2)), start)
                && !(detail::kindOf(first) == NodeKind::List && couldStartListItem(tail[start]));
            if (!safe)
                break;
            commit(visitor, first);
            cut = start;
            first = next;
        }
        if (cut > 0)
            committedText += tail.left(cut);

        // The rest: what the document walk would append after the kept blocks.
        MarkdownItems window;
        if (!committed.isEmpty())
            window.append(committed.last());
        if (first && lastCommittedKind) {
            if (auto separator = visitor.topLevelSeparator(*lastCommittedKind, detail::kindOf(first)))
                appendText(window, *separator);
        }
        for (cmark_node *block = first; block; block = cmark_node_next(block))
            appendItems(window, visitor.visit(block, true));

        MarkdownResult result;
        result.items = settled;
        // The window's first item has the last settled item as its left neighbour.
        MarkdownItems context;
        const bool hasLeft = committed.size() >= 2;
        if (hasLeft)
            context.append(committed.at(committed.size() - 2));
        context.append(window);
        detail::trimAroundImagesAndDropEmpty(context, hasLeft ? 1 : 0, context.size(), result.items);
        return result;
    }
};

StreamingMarkdownCompiler::StreamingMarkdownCompiler(MarkdownCompiler compiler, MarkdownOptions options)
    : state_(std::make_unique<State>(State{std::move(compiler), std::move(options), {}, {}, {}, {}})) {}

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
