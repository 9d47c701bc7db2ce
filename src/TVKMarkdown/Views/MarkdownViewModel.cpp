#include "TVKMarkdown/Views/MarkdownViewModel.h"

#include "Platform/Async/Spawn.h"
#include "Platform/Async/Worker.h"
#include "Styleguide/NamedColors.h"
#include "TVKMarkdown/MarkdownLog.h"
#include "TVKMarkdown/TextDirection.h"
#include "TVKMarkdown/Views/LinkPolicy.h"

#include <QAbstractTextDocumentLayout>
#include <QElapsedTimer>
#include <QPointer>
#include <QQuickTextDocument>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace TVKMarkdown {

namespace {

// Markdown that yields no items still shows one (empty) text item.
MarkdownItems nonEmpty(MarkdownItems items) {
    if (items.isEmpty())
        appendText(items, StyledText());
    return items;
}

// Lets go of the items a view showed before. Letting go of a long reply's last copy touches every
// item's text and styles, memory spread over the heap: a walk that grows with the reply and that a
// streamed update would pay on the GUI thread, so a long list goes on a worker.
void release(MarkdownItems items) {
    constexpr qsizetype kLongList = 64;
    if (items.size() >= kLongList)
        Platform::spawn(Platform::onWorker([items = std::move(items)]() mutable { items = {}; }));
}

} // namespace

MarkdownViewModel::MarkdownViewModel(QObject *parent)
    : QObject(parent)
    , items_(this) {
    newCompiler();
    allItems_ = nonEmpty({});
    items_.apply(allItems_);
}

MarkdownViewModel::~MarkdownViewModel() = default;

void MarkdownViewModel::setContent(const MarkdownContent &content) {
    changeContent(content, Compile::atOnceIfShort);
}

void MarkdownViewModel::showContent(const MarkdownContent &content) {
    changeContent(content, Compile::atOnce);
    // The same content may still be compiling.
    if (complete_)
        compileNow();
    else
        showWhenComplete_ = true;
}

void MarkdownViewModel::changeContent(const MarkdownContent &content, Compile compile) {
    if (content == content_)
        return;
    content_ = content;
    ++pendingTexts_;
    emit contentChanged();
    reload(compile);
}

void MarkdownViewModel::setOptions(const MarkdownOptions &options) {
    if (options == options_)
        return;
    options_ = options;
    newCompiler();
    emit lookChanged();
    reload();
}

void MarkdownViewModel::setCustomLinkParsers(QList<CustomLinkParser> parsers) {
    parsers_ = std::move(parsers);
    newCompiler();
    reload();
}

void MarkdownViewModel::setDisplayMode(DisplayMode mode) {
    if (mode == displayMode_)
        return;
    displayMode_ = mode;
    items_.apply(displayedItems(allItems_, displayMode_));
    emit displayModeChanged();
}

void MarkdownViewModel::setDark(bool dark) {
    if (dark == dark_)
        return;
    dark_ = dark;
    emit lookChanged();
}

QColor MarkdownViewModel::textColor() const {
    return options_.textColor.value_or(dark_ ? QColor(Qt::white) : QColor(Qt::black));
}

QColor MarkdownViewModel::codeBackground() const {
    if (options_.codeBackground)
        return *options_.codeBackground;
    QColor faint = dark_ ? QColor(Qt::white) : QColor(Qt::black);
    faint.setAlphaF(0.06f);
    return faint;
}

QColor MarkdownViewModel::activityIndicatorColor() const {
    return Styleguide::namedColor(u"SystemGray", dark_);
}

bool MarkdownViewModel::openLink(const QString &url) const {
    const auto policy = LinkPolicy::of(this);
    return policy && policy->open(QUrl(url));
}

qreal MarkdownViewModel::heightOfLines(QQuickTextDocument *document, int lines) const {
    if (!document)
        return 0;
    const QTextDocument &text = *document->textDocument();
    int left = lines;
    for (QTextBlock block = text.begin(); block.isValid(); block = block.next()) {
        const QTextLayout *layout = block.layout();
        if (layout->lineCount() >= left) {
            const QTextLine last = layout->lineAt(left - 1);
            return layout->position().y() + last.y() + last.height();
        }
        left -= layout->lineCount();
    }
    return text.documentLayout()->documentSize().height();
}

void MarkdownViewModel::setStreaming(bool streaming) {
    if (streaming == streaming_)
        return;
    streaming_ = streaming;
    emit streamingChanged();
    // A text compiled while streaming may show a long paragraph's end unstyled: compile it finished.
    if (!streaming && content_.kind == MarkdownContent::Kind::Markdown)
        reload();
}

void MarkdownViewModel::newCompiler() {
    compiler_ = std::make_shared<StreamingMarkdownCompiler>(MarkdownCompiler(parsers_), options_);
}

void MarkdownViewModel::reload(Compile compile) {
    const bool wasSettled = isSettled();
    ++contentSerial_;
    if (complete_)
        makeItems(compile, wasSettled);
}

void MarkdownViewModel::componentComplete() {
    complete_ = true;
    const bool showNow = std::exchange(showWhenComplete_, false);
    if (!isSettled())
        makeItems(showNow ? Compile::atOnce : Compile::atOnceIfShort, true);
}

void MarkdownViewModel::makeItems(Compile compile, bool announce) {
    // Plain text is one text item, made at once: nothing to parse.
    if (content_.kind == MarkdownContent::Kind::PlainText || compile == Compile::atOnce ||
        (compile == Compile::atOnceIfShort && !streaming_ && content_.text.size() <= atOnceLimit)) {
        compileNow();
        return;
    }
    if (announce)
        emit settledChanged();
    if (!compiling_)
        Platform::spawn(compileLatest());
}

void MarkdownViewModel::compileNow() {
    if (isSettled())
        return;
    shownFrom_.reset();
    show(content_.kind == MarkdownContent::Kind::PlainText
             ? plainTextItems()
             : nonEmpty(MarkdownCompiler(parsers_).result(content_.text, options_).items()));
    appliedSerial_ = contentSerial_;
    emit settledChanged();
}

MarkdownItems MarkdownViewModel::plainTextItems() const {
    const bool rightToLeft = !options_.disableRTLDetection && isRightToLeft(content_.text);
    return {MarkdownItem{StyledText(content_.text, baseAttributes(options_, rightToLeft))}};
}

void MarkdownViewModel::show(MarkdownItems items, qsizetype unchanged) {
    MarkdownItems shown = std::exchange(allItems_, std::move(items));
    items_.apply(displayedItems(allItems_, displayMode_),
                 displayMode_ == DisplayMode::AllItems ? unchanged : 0);
    release(std::move(shown));
}

QCoro::Task<> MarkdownViewModel::compileLatest() {
    QPointer<MarkdownViewModel> self(this);
    compiling_ = true;
    while (!isSettled() && content_.kind == MarkdownContent::Kind::Markdown) {
        const quint64 serial = contentSerial_;
        if (pendingTexts_ > 1)
            statistics_.skippedTexts += qsizetype(pendingTexts_ - 1);
        pendingTexts_ = 0;
        // The items are put together on the worker: the result's kept and new parts joined in one
        // list is a copy of every item.
        struct Outcome {
            MarkdownItems items;
            qsizetype unchanged = 0;
            qint64 nanoseconds = 0;
        };
        const auto compiler = compiler_;
        // Made before the await: GCC 12 destroys a capturing temporary inside co_await twice.
        auto work = [compiler, text = content_.text, finished = !streaming_] {
            QElapsedTimer timer;
            timer.start();
            const MarkdownResult result = finished ? compiler->finish(text) : compiler->update(text);
            const qint64 compiled = timer.nsecsElapsed();
            return Outcome{nonEmpty(result.items()), result.unchangedCount(), compiled};
        };
        Outcome outcome;
        try {
            outcome = co_await Platform::onWorker(std::move(work));
        } catch (const std::exception &e) {
            if (!self)
                co_return;
            // The compiler never fails by design; should it, the items shown stay and a fresh
            // compiler takes the next text.
            markdownLog().error(
                QStringLiteral("Markdown compile failed: %1").arg(QString::fromUtf8(e.what())));
            newCompiler();
            break;
        }
        if (!self)
            co_return;
        ++statistics_.compiles;
        statistics_.compileNanoseconds.append(outcome.nanoseconds);
        if (compiler != compiler_)
            continue; // options or parsers changed meanwhile: compiled again with the new compiler
        if (serial <= appliedSerial_)
            continue; // the synchronous path showed newer items
        const bool follows = shownFrom_.lock() == compiler;
        shownFrom_ = compiler;
        show(std::move(outcome.items), follows ? outcome.unchanged : 0);
        appliedSerial_ = serial;
        if (isSettled())
            emit settledChanged();
    }
    compiling_ = false;
}

} // namespace TVKMarkdown
