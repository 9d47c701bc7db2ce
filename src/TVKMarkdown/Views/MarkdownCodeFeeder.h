#pragma once
// Feeds a code item into a read-only TextEdit's document: highlighted through the shared
// highlighter (its cache and its engine thread keep the work off the GUI thread), and until then, or
// when highlighting gives nothing, as plain code in the monospaced font at the highlighter's size
// and the label colour, on the normal code background. Code that grows keeps its highlighted start
// and shows only its new end plain until the new highlighting arrives; unchanged code in an unchanged
// theme is never highlighted again. Main thread.
#include "Platform/Async/TaskHandle.h"
#include "TVKMarkdown/CodeHighlighter.h"
#include "TVKMarkdown/Views/MarkdownDocumentFeeder.h"

namespace TVKMarkdown {

// The highlighter of code views: the process's shared one, or one that a test program owns and takes
// back (nullptr) before it goes, so no engine outlives the program's end.
CodeHighlighter &codeViewHighlighter();
void setCodeViewHighlighter(CodeHighlighter *highlighter);

// The base by its full name, which the QML type registration looks it up by.
class MarkdownCodeFeeder : public TVKMarkdown::MarkdownDocumentFeeder {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool highlighted READ isHighlighted NOTIFY written)
    Q_PROPERTY(int highlightRequests READ highlightRequests NOTIFY written)

public:
    explicit MarkdownCodeFeeder(QObject *parent = nullptr);

    bool isHighlighted() const { return highlighted_; }
    int highlightRequests() const { return highlightRequests_; }

    // The code's font when it is not highlighted: the highlighter's monospaced size.
    static FontSpec plainFont() { return FontSpec::monospacedSystem(14); }

signals:
    void written();

private:
    void takeItem(const MarkdownItem &item) override;
    void documentReplaced(QQuickTextDocument *) override { shown_ = {}; }
    void refresh() override;
    QCoro::Task<> highlight(Platform::TaskSlot::Generation generation, QString code,
                            std::optional<QString> language);
    void show(const StyledText &text);

    MarkdownCode code_;
    CodeHighlighterTheme theme_ = CodeHighlighterTheme::Light;
    // The request in flight; an older one's answer is dropped.
    // The highlighting of the latest code; an older one's result is dropped.
    Platform::TaskSlot highlighting_;
    // The code the last highlighting was for, and its result.
    std::optional<MarkdownCode> highlightedCode_;
    CodeHighlighterTheme highlightedTheme_ = CodeHighlighterTheme::Light;
    StyledText highlightedText_;
    StyledText shown_;
    bool highlighted_ = false;
    int highlightRequests_ = 0;
};

} // namespace TVKMarkdown
