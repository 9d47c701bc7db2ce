#include "TVKMarkdown/Views/ItemViewWarmUp.h"

#include "TVKMarkdown/MarkdownLog.h"

#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTimer>

#include <memory>

namespace TVKMarkdown {

namespace {

// One item view of each kind, and a view of plain text. None has anything to fetch or to colour: an
// image with no picture, code with no view to ask the highlighter for (the process may end before an
// answer, which would then never come); the code's text is set by hand so its font is laid out.
const char *const kSamples[] = {
    "MarkdownView { width: 390; plainText: true; text: \"Some words\" }",
    "MarkdownCodeItem { width: 390; Component.onCompleted: textEdit.text = \"print(1)\" }",
    "MarkdownTableItem { width: 390 }",
    "MarkdownImageItem { width: 390 }",
};

class WarmUp : public QObject {
public:
    explicit WarmUp(QQmlEngine *engine)
        : QObject(engine)
        , engine_(engine) {
        QTimer::singleShot(0, this, &WarmUp::next);
    }

    bool isDone() const { return done_; }
    void whenDone(std::function<void()> ready) {
        if (ready)
            waiting_.push_back(std::move(ready));
    }

private:
    // Drops the last sample's view and makes the next one.
    void next() {
        if (made_)
            made_.release()->deleteLater();
        if (sample_ == std::size(kSamples)) {
            finish();
            return;
        }
        QQmlComponent component(engine_);
        component.setData(QByteArray("import QtQuick\nimport TVKMarkdown\n") + kSamples[sample_++], QUrl());
        made_.reset(component.create());
        if (!made_)
            markdownLog().warn(QStringLiteral("Item view not warmed up: %1").arg(component.errorString()));
        QTimer::singleShot(0, this, &WarmUp::next);
    }

    void finish() {
        done_ = true;
        for (const auto &ready : std::exchange(waiting_, {}))
            ready();
    }

    QQmlEngine *engine_;
    std::unique_ptr<QObject> made_;
    std::size_t sample_ = 0;
    bool done_ = false;
    std::vector<std::function<void()>> waiting_;
};

} // namespace

namespace {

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
