#pragma once
// The base of a message row: the message it shows and its display content, which it feeds to the
// row's Markdown view at most once per frame of its window, the latest winning. A reply streams in
// events that can come several to a frame, and each update of the view is a compile. An update is
// fed at once unless one was already fed for the coming frame; then it waits, and the latest of
// those waiting is fed when the frame after that begins (which it asks for). Out of a window every
// update is fed at once.
//
// A row made or bound to another message is fresh until the frame that shows it polishes it: its
// updates till then are fed at once and compiled on this thread whatever their length, so a far jump
// never shows a row's header over an empty body or the previous message, nor its rows overlapping
// while late compiles change their heights. A change of kind alone waits for the text that may come
// with it, at the latest until that polish, so a row re-bound to a message of the same text and the
// other kind shows it in the frame of the jump too.
//
// The text and its kind (Markdown or plain text) reach the view as one update: a change of kind alone
// waits for the frame to begin, so the text that comes with it (the awaited reply's plain typing dot
// giving way to its first Markdown) takes both at once. That holds when the kind is written first, as
// the list does.
//
// The content lives here, in C++, and reaches the view without a script binding: a QML string
// property keeps its text in the script heap, so each streamed event would put the whole reply
// there again and soon set off a garbage collection of the page. Main thread.
#include "TVKMarkdown/Views/MarkdownViewModel.h"

#include <QMetaObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace Vantrel {

class MessageRowContent : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    // Empty: no message (an id the list cannot resolve).
    Q_PROPERTY(QString messageId READ messageId WRITE setMessageId NOTIFY messageIdChanged)
    Q_PROPERTY(
        QString displayContent READ displayContent WRITE setDisplayContent NOTIFY displayContentChanged)
    // The content is plain text, not Markdown; so is the content of no message.
    Q_PROPERTY(
        bool displayPlainText READ displayPlainText WRITE setDisplayPlainText NOTIFY displayPlainTextChanged)
    // The row's Markdown view, fed with the display content.
    Q_PROPERTY(
        TVKMarkdown::MarkdownViewModel *markdown READ markdown WRITE setMarkdown NOTIFY markdownChanged)

public:
    explicit MessageRowContent(QQuickItem *parent = nullptr);

    QString messageId() const { return messageId_; }
    void setMessageId(const QString &id);
    QString displayContent() const { return content_; }
    void setDisplayContent(const QString &content);
    bool displayPlainText() const { return plainText_; }
    void setDisplayPlainText(bool plain);
    TVKMarkdown::MarkdownViewModel *markdown() const { return markdown_; }
    void setMarkdown(TVKMarkdown::MarkdownViewModel *markdown);

signals:
    void messageIdChanged();
    void displayContentChanged();
    void displayPlainTextChanged();
    void markdownChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData &data) override;
    void updatePolish() override;

private:
    void bind();
    // atFrameStart: in the window's afterAnimating, before the frame's polish, so that the update
    // is in that frame; otherwise it is in the next frame.
    void feed(bool atFrameStart = false);
    // Feeds when the next frame begins, or at once out of a window.
    void feedAtFrameStart();
    TVKMarkdown::MarkdownContent content() const;
    void frame();

    QString messageId_;
    QString content_;
    bool plainText_ = false;
    QPointer<TVKMarkdown::MarkdownViewModel> markdown_;
    QMetaObject::Connection frameConnection_;
    // Frames begun since the row entered its window, and the frame its last update is in (0: none
    // fed in this window or for this message).
    quint64 frames_ = 0;
    quint64 fedFrame_ = 0;
    bool waiting_ = false;
    bool fresh_ = false;
    // Bound to another message whose content has not come yet: the row may already have been
    // polished when it comes, and that content must show at once all the same.
    bool awaitingContent_ = false;
};

} // namespace Vantrel
