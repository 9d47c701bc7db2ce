#pragma once
// The set-up the QML tests of Markdown views share, for a QUICK_TEST_MAIN_WITH_SETUP object to call
// from its slots of the same names: the application prepared, the Basic style, a code highlighter of
// the tests' own (ended with the tests, its last answers delivered first), the links the views hand
// to the desktop given to the test instead of opened, an image loader of the tests' own, and the
// modules in the resources importable.
#include "Support/TestMain.h"
#include "TVKMarkdown/Views/ImageLoader.h"
#include "TVKMarkdown/Views/LinkPolicy.h"
#include "TVKMarkdown/Views/MarkdownCodeFeeder.h"

#include <QQmlEngine>
#include <QQuickStyle>

#include <functional>
#include <memory>

namespace TestSupport {

class MarkdownQuickSetup {
public:
    void applicationAvailable(std::function<void(const QUrl &)> linkOpened) {
        prepareApplication();
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        highlighter_ = std::make_unique<TVKMarkdown::DefaultCodeHighlighter>();
        TVKMarkdown::setCodeViewHighlighter(highlighter_.get());
        // Every link the recorder is given counts as opened, as a browser would take it.
        links_ = std::make_shared<TVKMarkdown::LinkPolicy>([record = std::move(linkOpened)](const QUrl &url) {
            record(url);
            return true;
        });
        images_ = std::make_shared<TVKMarkdown::ImageLoader>();
    }
    // The modules' qmldirs lie at the root of the resources, which 6.4 does not search by itself.
    void qmlEngineAvailable(QQmlEngine *engine) {
        engine->addImportPath(QStringLiteral("qrc:/"));
        TVKMarkdown::ImageLoader::provide(*engine, images_);
        TVKMarkdown::LinkPolicy::provide(*engine, links_);
    }
    void cleanupTestCase() {
        drainEvents();
        TVKMarkdown::setCodeViewHighlighter(nullptr);
        highlighter_.reset();
        images_.reset();
        links_.reset();
    }

private:
    std::unique_ptr<TVKMarkdown::DefaultCodeHighlighter> highlighter_;
    std::shared_ptr<TVKMarkdown::ImageLoader> images_;
    std::shared_ptr<TVKMarkdown::LinkPolicy> links_;
};

} // namespace TestSupport
