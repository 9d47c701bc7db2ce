/*
 * Compiles a growing reply by handing each new full text to one BlockStream, kept between calls on
 * the heap with the compiler, options and visitor set up for it; the flag passed along tells a
 * reply still growing from a complete one.
 */
#include "TVKMarkdown/StreamingMarkdownCompiler.h"

#include "TVKMarkdown/BlockStream.h"

namespace TVKMarkdown {

struct StreamingMarkdownCompiler::State {
    // The parameters share the members' names and are already moved from when the visitor is made,
    // hence this->. Members initialize in declaration order, so compiler and options must stay
    // declared before visitor, and visitor before reply.
    State(MarkdownCompiler compiler, MarkdownOptions options)
        : compiler(std::move(compiler))
        , options(std::move(options))
        , visitor(this->options, this->compiler.customLinkParsers())
        , reply(visitor, 0) {}

    MarkdownCompiler compiler;
    MarkdownOptions options;
    // Made once: the attributes it shares between runs serve every update.
    detail::MarkdownVisitor visitor;
    detail::BlockStream reply;
};

StreamingMarkdownCompiler::StreamingMarkdownCompiler(MarkdownCompiler compiler, MarkdownOptions options)
    : state_(std::make_unique<State>(std::move(compiler), std::move(options))) {}

StreamingMarkdownCompiler::~StreamingMarkdownCompiler() = default;
// Moving passes on only the pointer, so the State's members keep their addresses.
StreamingMarkdownCompiler::StreamingMarkdownCompiler(StreamingMarkdownCompiler &&) noexcept = default;
StreamingMarkdownCompiler &
StreamingMarkdownCompiler::operator=(StreamingMarkdownCompiler &&) noexcept = default;

MarkdownResult StreamingMarkdownCompiler::update(const QString &markdown) {
    return state_->reply.update(markdown, false);
}

MarkdownResult StreamingMarkdownCompiler::finish(const QString &markdown) {
    return state_->reply.update(markdown, true);
}

qsizetype StreamingMarkdownCompiler::committedLength() const {
    return state_->reply.committedLength();
}

qsizetype StreamingMarkdownCompiler::parsedLength() const {
    return state_->reply.parsedLength();
}

} // namespace TVKMarkdown
