/*
 * Turns a code item into styled text, shows at once what is already known, and shows it again when
 * the highlighter answers. A new item is stored and leads to refresh, which either reuses the
 * stored result or shows interim text and starts the highlight coroutine. That coroutine stores
 * its answer with the code and theme it was made for, and later refreshes build on it.
 */
#include "TVKMarkdown/Views/MarkdownCodeFeeder.h"

#include "TVKMarkdown/Views/StyledTextDocument.h"
#include "TVKMarkdown/Views/ViewportCulling.h"

#include <QTextDocument>

namespace TVKMarkdown {

namespace {

StyledText plainCode(QStringView code) {
    TextAttributes attributes;
    attributes.font = MarkdownCodeFeeder::plainFont();
    return StyledText(code, attributes);
}

CodeHighlighter *installedHighlighter = nullptr;

} // namespace

CodeHighlighter &codeViewHighlighter() {
    return installedHighlighter ? *installedHighlighter : sharedCodeHighlighter();
}

void setCodeViewHighlighter(CodeHighlighter *highlighter) {
    installedHighlighter = highlighter;
}

MarkdownCodeFeeder::MarkdownCodeFeeder(QObject *parent)
    : MarkdownDocumentFeeder(parent) {}

void MarkdownCodeFeeder::takeItem(const MarkdownItem &item) {
    const auto *code = std::get_if<MarkdownCode>(&item.value);
    if (!code || *code == code_)
        return;
    code_ = *code;
    setAccessibleText(code_.language ? *code_.language + QStringLiteral(" code block: ") + code_.code
                                     : QStringLiteral("Code block: ") + code_.code);
    emit inputChanged();
    refresh();
}

void MarkdownCodeFeeder::refresh() {
    if (!canWrite())
        return;
    theme_ = view_->isDark() ? CodeHighlighterTheme::Dark : CodeHighlighterTheme::Light;
    if (highlightedCode_ == code_ && highlightedTheme_ == theme_) {
        show(highlightedText_);
        return;
    }
    // Meanwhile: the highlighted start of code that grew, its new end plain; else all of it plain.
    const bool grew = highlightedCode_ && highlightedTheme_ == theme_ && !highlightedText_.isEmpty() &&
                      highlightedCode_->language == code_.language &&
                      code_.code.startsWith(highlightedCode_->code);
    if (grew) {
        StyledText text = highlightedText_;
        // With "let a" highlighted and "let a = 1" now the code, mid(5) yields " = 1", which is
        // appended plain.
        text.append(plainCode(QStringView(code_.code).mid(highlightedCode_->code.size())));
        show(text);
    } else {
        show(plainCode(code_.code));
    }
    // The code and language are copied, because code_ may change before the answer comes.
    highlighting_.start([this, code = code_.code, language = code_.language](
                            std::stop_token, Platform::TaskSlot::Generation generation) {
        return highlight(generation, code, language);
    });
}

QCoro::Task<> MarkdownCodeFeeder::highlight(Platform::TaskSlot::Generation generation, QString code,
                                            std::optional<QString> language) {
    // The feeder may be destroyed during the co_await, so self is tested before any member is
    // touched again, highlighting_ included.
    QPointer<MarkdownCodeFeeder> self(this);
    CodeHighlighter &highlighter = codeViewHighlighter();
    // Kept in a local, since theme_ may change during the wait and the result must be stored under
    // the theme it was asked for.
    const CodeHighlighterTheme theme = theme_;
    if (highlighter.theme() != theme)
        highlighter.setTheme(theme);
    ++highlightRequests_;
    // The feeder's address as hex gives each living feeder a place distinct from the others.
    const CodeItemPlace place{QString::number(quintptr(this), 16), 0};
    std::optional<StyledText> result = co_await highlighter.highlight(code, language, place);
    if (!self || !highlighting_.isCurrent(generation))
        co_return; // gone, or newer code asked since
    highlighting_.finish(generation);
    highlightedCode_ = MarkdownCode{code, language};
    highlightedTheme_ = theme;
    // Nothing back: the plain code stays (fault of the engine or code too long to colour).
    highlightedText_ = result.value_or(StyledText());
    show(result ? *result : plainCode(code));
}

void MarkdownCodeFeeder::show(const StyledText &text) {
    if (!document_)
        return;
    // An empty stored text means that highlighting gave nothing, so the item does not count as
    // highlighted although code and theme match.
    highlighted_ = highlightedCode_ == code_ && highlightedTheme_ == theme_ && !highlightedText_.isEmpty();
    if (!(text == shown_)) {
        // A drag or a copy takes the code, never the document: long runs may take breaks of their own.
        writeStyledText(*document_->textDocument(), shown_, text, {}, LongRuns::Breakable);
        shown_ = text;
        cullToViewportWhenLarge(document_);
    }
    // Sent even when the text stayed the same, because both QML properties notify through it and
    // may have changed.
    emit written();
}

} // namespace TVKMarkdown
