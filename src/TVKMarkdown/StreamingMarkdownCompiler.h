#pragma once
// StreamingMarkdownCompiler: compiles a reply that grows while it streams. Every update gives
// exactly what MarkdownCompiler::result gives for the whole text (but for a long paragraph, below),
// and only the blocks that can still change are parsed again: the top-level blocks before a cut are
// compiled once and kept.
//
// The parser itself says where a cut may go: a top-level block that the complete lines of the text
// closed is whole, and nothing written after it can change it. One more: a list, followed by a
// blank line and a last line that starts in the first column and can no longer become an item of
// the list, has ended too. What follows a kept block is parsed on its own, as the parser would
// after it.
//
// Links may name a definition anywhere in the reply. The definitions of the kept text are parsed
// again before the rest; a kept block whose links could name a definition that appears or changes
// later is compiled again by itself with the definitions then in force. Definitions written one per
// line at the end are parsed once each while the lines before the last stay the same, and a kept
// block of text that only needs a definition's new address takes it without being parsed again.
//
// A reply that is one long list or table would still be parsed whole on every update: in a list or
// table that the text ends in, the items the complete lines closed (or that the start of the next
// item follows, a marker of the list with a word after it), or the rows followed by a complete line
// of the next one, are finished and kept as well; and the last item of such a list,
// while its lines stay indented inside it, is followed as a document of its own, so a long list
// nested in it keeps its finished items too. A block quote the reply ends in, while every line opens
// its innermost quote, is followed the same way: that quote's content, its lines without the marks,
// is parsed alone, however many quotes deep it lies.
//
// One paragraph can still grow without end: once the paragraph the reply ends in passes
// BlockStream::kLongParagraph characters, its new text shows unstyled (each new line is only checked
// to go on with the paragraph) until the paragraph ends or finish() says the reply is complete; then
// it is styled once. Only then does the result differ from a full compile, and only in styling:
// the unstyled end keeps the characters and line breaks a full compile shows, its markup included.
// A paragraph past kMaxStyledParagraph is not styled at all, so from then on every update is
// exactly a full compile again. A table over the cell cap, which reads as its source lines, goes on
// the same way: each new line is checked to be one more row of it, and a last line of a pipe alone,
// which ends it until the row's text follows, shows as the paragraph it is then.
//
// Text that does not extend the kept part starts afresh; that check is an exact compare of the kept
// text, the one part of an update whose cost grows with the reply.
#include "TVKMarkdown/MarkdownCompiler.h"

#include <memory>

namespace TVKMarkdown {

class StreamingMarkdownCompiler {
public:
    StreamingMarkdownCompiler(MarkdownCompiler compiler, MarkdownOptions options);
    ~StreamingMarkdownCompiler();
    StreamingMarkdownCompiler(StreamingMarkdownCompiler &&) noexcept;
    StreamingMarkdownCompiler &operator=(StreamingMarkdownCompiler &&) noexcept;

    MarkdownResult update(const QString &markdown);
    // The reply is complete: exactly what a full compile gives, a long paragraph's end styled too.
    MarkdownResult finish(const QString &markdown);

    // How many characters of the last text were kept compiled, and how many the last update parsed
    // (for tests and measurements).
    qsizetype committedLength() const;
    qsizetype parsedLength() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace TVKMarkdown
