#pragma once
// StreamingMarkdownCompiler: compiles a reply that grows while it streams. Every update gives
// exactly what MarkdownCompiler::result gives for the whole text, but only the blocks that can
// still change are parsed again: the top-level blocks before a safe cut are compiled once and kept.
//
// A cut lies at the start of a top-level block that begins in the first column after a blank line;
// nothing written after such a line can reach back across it, except:
//   - a list before the cut, which a later item could continue: the cut needs a line that cannot
//     start a list item;
//   - link reference definitions, which act on the whole document: while the part still parsed
//     holds "]:" outside code, the whole text is compiled (results stay exact, only slower).
// A reply that is one long list or table would still be parsed whole on every update: in a list
// or table that the text ends in, the items or rows followed by a complete line of the next one are
// finished and kept as well. The last line is never before a cut, so a typing mark that moves with
// the end of the text costs nothing more.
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

    // How many characters of the last text were kept compiled (for tests and measurements).
    qsizetype committedLength() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace TVKMarkdown
