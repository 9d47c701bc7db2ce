/*
 * Passes a row's text and kind to its Markdown view at most once per window frame, except that a
 * newly bound message is not held back. Setters lead to feed, which either hands the content over
 * or sets waiting_ and asks for a frame; frame and updatePolish then retry. fresh_, raised by bind
 * and dropped in updatePolish, lifts the limit and picks showContent over setContent.
 */
#include "Vantrel/UI/MessageRows/MessageRowContent.h"

#include <QQuickWindow>

namespace Vantrel {

MessageRowContent::MessageRowContent(QQuickItem *parent)
    : QQuickItem(parent) {}

void MessageRowContent::setMessageId(const QString &id) {
    if (id == messageId_)
        return;
    // Read before the id changes, because an empty id makes content() plain whatever plainText_
    // says.
    const bool wasPlain = content().kind == TVKMarkdown::MarkdownContent::Kind::PlainText;
    messageId_ = id;
    awaitingContent_ = true;
    bind();
    if (waiting_)
        feed();
    else if (wasPlain != (content().kind == TVKMarkdown::MarkdownContent::Kind::PlainText))
        feedAtFrameStart();
    emit messageIdChanged();
}

void MessageRowContent::setDisplayContent(const QString &content) {
    if (content == content_)
        return;
    content_ = content;
    if (std::exchange(awaitingContent_, false)) {
        // Only this update skips the wait for the next frame; later ones in this frame wait.
        const bool wasFresh = std::exchange(fresh_, true);
        feed();
        fresh_ = wasFresh;
    } else {
        feed();
    }
    emit displayContentChanged();
}

void MessageRowContent::setDisplayPlainText(bool plain) {
    if (plain == plainText_)
        return;
    plainText_ = plain;
    // Held for the frame start, so a text set along with the kind goes in together with it.
    feedAtFrameStart();
    emit displayPlainTextChanged();
}

void MessageRowContent::setMarkdown(TVKMarkdown::MarkdownViewModel *markdown) {
    if (markdown == markdown_)
        return;
    markdown_ = markdown;
    bind();
    feed();
    emit markdownChanged();
}

void MessageRowContent::bind() {
    // Another message: what it shows is fed now, whatever the frame.
    fedFrame_ = 0;
    fresh_ = true;
    polish();
}

void MessageRowContent::feed(bool atFrameStart) {
    if (!markdown_)
        return;
    // Outside a frame start, an update counts for the frame to come. With frames_ at 7, a first
    // feed records 8 and a second one waits; frame 8 finds 8 again and waits once more, so frame 9
    // takes it.
    const quint64 frame = atFrameStart ? frames_ : frames_ + 1;
    if (!fresh_ && window() && fedFrame_ == frame) {
        waiting_ = true;
        window()->update();
        return;
    }
    waiting_ = false;
    fedFrame_ = window() ? frame : 0;
    if (fresh_)
        markdown_->showContent(content());
    else
        markdown_->setContent(content());
}

void MessageRowContent::feedAtFrameStart() {
    // Without a window no frame would come to end the wait.
    if (!markdown_ || !window()) {
        feed();
        return;
    }
    waiting_ = true;
    window()->update();
}

TVKMarkdown::MarkdownContent MessageRowContent::content() const {
    const bool plain = messageId_.isEmpty() || plainText_;
    return {plain ? TVKMarkdown::MarkdownContent::Kind::PlainText
                  : TVKMarkdown::MarkdownContent::Kind::Markdown,
            content_};
}

void MessageRowContent::frame() {
    ++frames_;
    if (waiting_)
        feed(true);
}

void MessageRowContent::updatePolish() {
    // The frame that shows the bound row: a change of kind still waiting goes in now.
    if (waiting_)
        feed(true);
    fresh_ = false;
}

void MessageRowContent::itemChange(ItemChange change, const ItemChangeData &data) {
    if (change == ItemSceneChange) {
        // The old window's frames no longer count, and a wait begun there might not end, so
        // fedFrame_ is cleared and waiting content goes in now.
        disconnect(frameConnection_);
        fedFrame_ = 0;
        if (data.window)
            frameConnection_ =
                connect(data.window, &QQuickWindow::afterAnimating, this, &MessageRowContent::frame);
        if (waiting_)
            feed();
    }
    QQuickItem::itemChange(change, data);
}

} // namespace Vantrel
