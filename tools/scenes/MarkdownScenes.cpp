// The Markdown views' scenes: their module, and a code highlighter of the tool's own that ends with
// the application (the process-wide one lives on past it, and its script engine with it).
#include "TVKMarkdown/CodeHighlighter.h"
#include "TVKMarkdown/Views/MarkdownCodeFeeder.h"

#include <QCoreApplication>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(TVKMarkdownPlugin)

namespace {

TVKMarkdown::DefaultCodeHighlighter *highlighter = nullptr;

void installHighlighter() {
    highlighter = new TVKMarkdown::DefaultCodeHighlighter;
    TVKMarkdown::setCodeViewHighlighter(highlighter);
    qAddPostRoutine([] {
        TVKMarkdown::setCodeViewHighlighter(nullptr);
        delete std::exchange(highlighter, nullptr);
    });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installHighlighter)
