#include "TVKMarkdown/Views/ItemViewWarmUp.h"

#include "TVKMarkdown/MarkdownLog.h"
#include "TVKMarkdown/Views/MarkdownViewModel.h"

#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTimer>

#include <memory>

namespace TVKMarkdown {

namespace {

// One sample of each kind of item view, in turn. The image's scheme is one the loader refuses
// without a request, so its error panel and its button are made as well.
const char *const kSamples[] = {
    "Some **bold** words, a [link](https://example.test/) and `code`.\n\n> A quote.",
    "```python\nprint(\"ready\")\n```",
    "| Name | Size |\n|---|--:|\n| a | 1 |",
    "![chart](data:,)",
};

class WarmUp : public QObject {
public:
    explicit WarmUp(QQmlEngine *engine)
        : QObject(engine) {
        QQmlComponent component(engine);
        component.setData("import TVKMarkdown\nMarkdownView { width: 390 }", QUrl());
        view_.reset(component.create());
        auto *model = view_ ? view_->property("viewModel").value<MarkdownViewModel *>() : nullptr;
        if (!model) {
            markdownLog().warn(QStringLiteral("Item views not warmed up: %1").arg(component.errorString()));
            QTimer::singleShot(0, this, &WarmUp::finish);
            return;
        }
        connect(model, &MarkdownViewModel::settledChanged, this, [this, model] {
            if (model->isSettled())
                QTimer::singleShot(0, this, &WarmUp::next);
        });
        QTimer::singleShot(0, this, &WarmUp::next);
    }

    bool isDone() const { return done_; }
    void whenDone(std::function<void()> ready) {
        if (ready)
            waiting_.push_back(std::move(ready));
    }

private:
    void next() {
        if (sample_ == std::size(kSamples)) {
            finish();
            return;
        }
        view_->setProperty("text", QString::fromUtf8(kSamples[sample_++]));
    }

    void finish() {
        if (done_)
            return;
        done_ = true;
        if (view_)
            view_.release()->deleteLater();
        for (const auto &ready : std::exchange(waiting_, {}))
            ready();
    }

    std::unique_ptr<QObject> view_;
    std::size_t sample_ = 0;
    bool done_ = false;
    std::vector<std::function<void()>> waiting_;
};

QPointer<WarmUp> &running() {
    static QPointer<WarmUp> warmUp;
    return warmUp;
}

} // namespace

void warmUpItemViews(QQmlEngine *engine, std::function<void()> ready) {
    static bool started = false;
    if (started) {
        // Done, or gone with its engine after it began: the process has seen every kind once.
        if (running() && !running()->isDone())
            running()->whenDone(std::move(ready));
        else if (ready)
            ready();
        return;
    }
    started = true;
    running() = new WarmUp(engine);
    running()->whenDone(std::move(ready));
}

} // namespace TVKMarkdown
