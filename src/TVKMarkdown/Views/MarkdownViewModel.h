#pragma once
// What a Markdown view shows: its content (Markdown or plain text) compiled with its options and link
// parsers into items, kept in a MarkdownItemsModel whose rows are the item views.
//
// The view keeps one streaming compiler across updates, so a reply that grows only parses again what
// can still change. Content set while the view streams compiles off the GUI thread, latest wins: at
// most one compile is in flight, and texts that arrive meanwhile are skipped but for the newest, which
// compiles when the running one ends. When the view does not stream (or stops streaming), the last
// text compiles as finished, so the settled view equals a full compile of it. compileNow() is the
// synchronous path for callers that need the items at once (their size for a preview or a selection).
// Main thread.
#include "TVKMarkdown/MarkdownCompiler.h"
#include "TVKMarkdown/StreamingMarkdownCompiler.h"
#include "TVKMarkdown/Views/ItemReconciliation.h"
#include "TVKMarkdown/Views/MarkdownItemsModel.h"

#include <QObject>
#include <qcoro/qcorotask.h>

#include <memory>

namespace TVKMarkdown {

struct MarkdownContent {
    enum class Kind { Markdown, PlainText };
    Kind kind = Kind::Markdown;
    QString text;
    bool operator==(const MarkdownContent &) const = default;
};

class MarkdownViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(TVKMarkdown::MarkdownItemsModel *items READ items CONSTANT)
    Q_PROPERTY(bool settled READ isSettled NOTIFY settledChanged)

public:
    // Measurements of the compiles, for benchmarks.
    struct Statistics {
        qsizetype compiles = 0;           // compiles run on the worker
        qsizetype skippedTexts = 0;       // texts replaced by a newer one before their compile began
        QList<qint64> compileNanoseconds; // the worker's time of each compile
    };

    explicit MarkdownViewModel(QObject *parent = nullptr);
    ~MarkdownViewModel() override;

    MarkdownItemsModel *items() { return &items_; }

    const MarkdownContent &content() const { return content_; }
    // A content equal to the current one does nothing.
    void setContent(const MarkdownContent &content);

    const MarkdownOptions &options() const { return options_; }
    // New options, or new link parsers (always: parsers cannot be compared), start a new streaming
    // compiler.
    void setOptions(const MarkdownOptions &options);
    void setCustomLinkParsers(QList<CustomLinkParser> parsers);

    DisplayMode displayMode() const { return displayMode_; }
    void setDisplayMode(DisplayMode mode);

    // While streaming, updates are compiled as partial text; ending it compiles the text as finished.
    bool isStreaming() const { return streaming_; }
    void setStreaming(bool streaming);

    // The items of the current content, compiled now on this thread when they are not yet shown; a
    // compile still in flight is then dropped when it ends.
    void compileNow();

    // True when the items shown are those of the current content.
    bool isSettled() const { return appliedSerial_ == contentSerial_; }

    const Statistics &statistics() const { return statistics_; }

signals:
    void settledChanged();

private:
    void contentChanged();
    void newCompiler();
    QCoro::Task<> compileLatest();
    void show(MarkdownItems items);
    MarkdownItems plainTextItems() const;

    MarkdownItemsModel items_;
    MarkdownContent content_;
    MarkdownOptions options_;
    QList<CustomLinkParser> parsers_;
    DisplayMode displayMode_ = DisplayMode::AllItems;
    bool streaming_ = false;

    // The compiler is handed to the worker for one compile at a time and used by nobody else
    // meanwhile; a new compiler (new options or parsers) replaces it, and the old one's result is
    // dropped.
    std::shared_ptr<StreamingMarkdownCompiler> compiler_;
    bool compiling_ = false;
    // Every change of what the items depend on counts up contentSerial_; appliedSerial_ is the serial
    // of the items shown.
    quint64 contentSerial_ = 0;
    quint64 appliedSerial_ = 0;
    quint64 pendingTexts_ = 0; // texts set since the running compile took its text
    // The items of the whole content, before the display mode picks.
    MarkdownItems allItems_;
    Statistics statistics_;
};

} // namespace TVKMarkdown
