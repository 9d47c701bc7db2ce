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
//
// A settled text (set while the view does not stream) of at most atOnceLimit characters compiles at
// once on this thread: a list row bound to a message shows its content, and has its height, in the
// frame that shows its header, rather than an empty or the previous message's view until the worker
// is done. Such a compile takes about 0.25 ms for a realistic reply of that size and at worst a few
// ms for the most costly shapes (a long table of ragged rows); a longer text still compiles off the
// GUI thread, unless it comes through showContent(), which a list row uses when it is bound to
// another message: that one compile is paid on this thread, whatever the length, so that the row
// never shows its header over an empty body. A view made in QML makes its first items once, when
// its properties are all in (options and link parsers come after the content there). Main thread.
#include "TVKMarkdown/MarkdownCompiler.h"
#include "TVKMarkdown/StreamingMarkdownCompiler.h"
#include "TVKMarkdown/Views/ItemMenus.h"
#include "TVKMarkdown/Views/ItemReconciliation.h"
#include "TVKMarkdown/Views/MarkdownItemsModel.h"
#include "TVKMarkdown/Views/StyledTextDocument.h"

#include <QColor>
#include <QObject>
#include <QQmlParserStatus>
#include <QQuickTextDocument>
#include <qcoro/qcorotask.h>

#include <memory>

namespace TVKMarkdown {

struct MarkdownContent {
    enum class Kind { Markdown, PlainText };
    Kind kind = Kind::Markdown;
    QString text;
    bool operator==(const MarkdownContent &) const = default;
};

// MarkdownView.qml makes one for itself; C++ owners set options, link parsers and menu actions.
class MarkdownViewModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(TVKMarkdown::MarkdownItemsModel *items READ items CONSTANT)
    Q_PROPERTY(bool settled READ isSettled NOTIFY settledChanged)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY contentChanged)
    Q_PROPERTY(bool plainText READ isPlainText WRITE setPlainText NOTIFY contentChanged)
    Q_PROPERTY(bool streaming READ isStreaming WRITE setStreaming NOTIFY streamingChanged)
    Q_PROPERTY(
        bool mostProminentOnly READ mostProminentOnly WRITE setMostProminentOnly NOTIFY displayModeChanged)
    // The colour scheme the view sits in: it picks the label colour when the options name no text
    // colour, the code's default background and the highlighter's theme.
    Q_PROPERTY(bool dark READ isDark WRITE setDark NOTIFY lookChanged)
    Q_PROPERTY(QColor textColor READ textColor NOTIFY lookChanged)
    Q_PROPERTY(QColor codeBackground READ codeBackground NOTIFY lookChanged)
    // The spinner of an image that loads: the design system's system grey, seen on either scheme.
    Q_PROPERTY(QColor activityIndicatorColor READ activityIndicatorColor NOTIFY lookChanged)
    Q_PROPERTY(QColor contentBackground READ contentBackground NOTIFY lookChanged)
    Q_PROPERTY(qreal cornerRadius READ cornerRadius NOTIFY lookChanged)
    // The space between item views. It follows the options at any time: a view made in QML gets its
    // options after its first content.
    Q_PROPERTY(
        qreal interContentSpacing READ interContentSpacing WRITE setInterContentSpacing NOTIFY lookChanged)
    Q_PROPERTY(qreal insetTop READ insetTop NOTIFY lookChanged)
    Q_PROPERTY(qreal insetLeft READ insetLeft NOTIFY lookChanged)
    Q_PROPERTY(qreal insetBottom READ insetBottom NOTIFY lookChanged)
    Q_PROPERTY(qreal insetRight READ insetRight NOTIFY lookChanged)
    Q_PROPERTY(int maxLines READ maxLines WRITE setMaxLines NOTIFY lookChanged)
    // The greatest width of an image; 0 lets images take the full width.
    Q_PROPERTY(qreal maxImageWidth READ maxImageWidth NOTIFY lookChanged)
    // Tables: their font and their insets (the table insets, else the insets).
    Q_PROPERTY(QFont tableFont READ tableFont NOTIFY lookChanged)
    Q_PROPERTY(qreal tableInsetTop READ tableInsetTop NOTIFY lookChanged)
    Q_PROPERTY(qreal tableInsetLeft READ tableInsetLeft NOTIFY lookChanged)
    Q_PROPERTY(qreal tableInsetBottom READ tableInsetBottom NOTIFY lookChanged)
    Q_PROPERTY(qreal tableInsetRight READ tableInsetRight NOTIFY lookChanged)

public:
    // Measurements of the compiles, for benchmarks.
    struct Statistics {
        qsizetype compiles = 0;           // compiles run on the worker
        qsizetype skippedTexts = 0;       // texts replaced by a newer one before their compile began
        QList<qint64> compileNanoseconds; // the worker's time of each compile
    };

    // The longest settled text compiled at once on this thread, in characters.
    static constexpr qsizetype atOnceLimit = 8 * 1024;

    explicit MarkdownViewModel(QObject *parent = nullptr);
    ~MarkdownViewModel() override;

    MarkdownItemsModel *items() { return &items_; }

    const MarkdownContent &content() const { return content_; }
    QString text() const { return content_.text; }
    void setText(const QString &text) { setContent({content_.kind, text}); }
    bool isPlainText() const { return content_.kind == MarkdownContent::Kind::PlainText; }
    void setPlainText(bool plain) {
        setContent(
            {plain ? MarkdownContent::Kind::PlainText : MarkdownContent::Kind::Markdown, content_.text});
    }
    // A content equal to the current one does nothing.
    void setContent(const MarkdownContent &content);
    // Sets the content and shows its items before it returns, compiled on this thread whatever their
    // length; a view QML is still making does so when it is complete.
    void showContent(const MarkdownContent &content);

    const MarkdownOptions &options() const { return options_; }
    // New options, or new link parsers (always: parsers cannot be compared), start a new streaming
    // compiler.
    void setOptions(const MarkdownOptions &options);
    void setCustomLinkParsers(QList<CustomLinkParser> parsers);

    DisplayMode displayMode() const { return displayMode_; }
    void setDisplayMode(DisplayMode mode);
    bool mostProminentOnly() const { return displayMode_ == DisplayMode::MostProminentItem; }
    void setMostProminentOnly(bool on) {
        setDisplayMode(on ? DisplayMode::MostProminentItem : DisplayMode::AllItems);
    }

    const QList<MarkdownContextMenuAction> &contextMenuActions() const { return actions_; }
    void setContextMenuActions(QList<MarkdownContextMenuAction> actions) { actions_ = std::move(actions); }

    bool isDark() const { return dark_; }
    void setDark(bool dark);
    QColor textColor() const;
    QColor codeBackground() const;
    QColor activityIndicatorColor() const;
    QColor contentBackground() const { return options_.contentBackground.value_or(Qt::transparent); }
    qreal cornerRadius() const { return options_.contentCornerRadius.value_or(0); }
    qreal interContentSpacing() const { return options_.interContentSpacing; }
    void setInterContentSpacing(qreal spacing) {
        MarkdownOptions options = options_;
        options.interContentSpacing = spacing;
        setOptions(options);
    }
    qreal insetTop() const { return options_.insets.value_or(QMarginsF()).top(); }
    qreal insetLeft() const { return options_.insets.value_or(QMarginsF()).left(); }
    qreal insetBottom() const { return options_.insets.value_or(QMarginsF()).bottom(); }
    qreal insetRight() const { return options_.insets.value_or(QMarginsF()).right(); }
    int maxLines() const { return options_.maxLines; }
    void setMaxLines(int maxLines) {
        MarkdownOptions options = options_;
        options.maxLines = maxLines;
        setOptions(options);
    }
    qreal maxImageWidth() const { return options_.maxImageWidth.value_or(0); }
    QFont tableFont() const { return options_.tableFont.toFont(); }
    QMarginsF tableInsets() const {
        return options_.tableInsets.value_or(options_.insets.value_or(QMarginsF()));
    }
    qreal tableInsetTop() const { return tableInsets().top(); }
    qreal tableInsetLeft() const { return tableInsets().left(); }
    qreal tableInsetBottom() const { return tableInsets().bottom(); }
    qreal tableInsetRight() const { return tableInsets().right(); }
    LinkLook linkLook() const {
        return {options_.linkColor.value_or(systemBlue()), options_.linkUnderlineStyle};
    }

    // A tapped link goes through the link policy.
    Q_INVOKABLE bool openLink(const QString &url) const;
    // The height of the first `lines` lines of a text or code view's laid-out document: where its
    // maxLines cuts it off (its whole height when it has fewer lines).
    Q_INVOKABLE qreal heightOfLines(QQuickTextDocument *document, int lines) const;

    // While streaming, updates are compiled as partial text; ending it compiles the text as finished.
    bool isStreaming() const { return streaming_; }
    void setStreaming(bool streaming);

    // The items of the current content, compiled now on this thread when they are not yet shown; a
    // compile still in flight is then dropped when it ends.
    void compileNow();

    // True when the items shown are those of the current content.
    bool isSettled() const { return appliedSerial_ == contentSerial_; }

    const Statistics &statistics() const { return statistics_; }

    void classBegin() override { complete_ = false; }
    void componentComplete() override;

signals:
    void settledChanged();
    void contentChanged();
    void streamingChanged();
    void displayModeChanged();
    void lookChanged();
    // An image item has loaded its image and its height is about to change.
    void contentWillResize();

private:
    // Where the items of a change are made: on the worker; at once when the change is a settled
    // text of at most atOnceLimit characters; at once.
    enum class Compile { offThread, atOnceIfShort, atOnce };

    void changeContent(const MarkdownContent &content, Compile compile);
    void reload(Compile compile = Compile::offThread);
    // Makes the items of the current content, at once or (announcing the unsettled view) off the
    // GUI thread.
    void makeItems(Compile compile, bool announce);
    void newCompiler();
    QCoro::Task<> compileLatest();
    // `unchanged`: how many leading items are those of allItems_.
    void show(MarkdownItems items, qsizetype unchanged = 0);
    MarkdownItems plainTextItems() const;

    MarkdownItemsModel items_;
    MarkdownContent content_;
    MarkdownOptions options_;
    QList<CustomLinkParser> parsers_;
    DisplayMode displayMode_ = DisplayMode::AllItems;
    bool streaming_ = false;
    bool dark_ = false;
    // False while QML sets the properties of a view it makes.
    bool complete_ = true;
    // showContent() was called while QML made the view.
    bool showWhenComplete_ = false;
    QList<MarkdownContextMenuAction> actions_;

    // The compiler is handed to the worker for one compile at a time and used by nobody else
    // meanwhile; a new compiler (new options or parsers) replaces it, and the old one's result is
    // dropped.
    std::shared_ptr<StreamingMarkdownCompiler> compiler_;
    // The compiler whose last update's items are shown, if they are: its next update tells which
    // leading items stay.
    std::weak_ptr<StreamingMarkdownCompiler> shownFrom_;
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
