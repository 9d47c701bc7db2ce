#include "TVKMarkdown/Views/MarkdownTextFeeder.h"

#include <QFontMetricsF>
#include <QTextDocument>

namespace TVKMarkdown {

MarkdownTextFeeder::MarkdownTextFeeder(QObject *parent)
    : QObject(parent) {}

void MarkdownTextFeeder::setDocument(QQuickTextDocument *document) {
    if (document == document_)
        return;
    document_ = document;
    shown_ = {};
    emit inputChanged();
    write();
}

void MarkdownTextFeeder::setItemData(const QVariant &data) {
    const auto item = data.value<MarkdownItem>();
    if (item == item_)
        return;
    item_ = item;
    emit inputChanged();
    write();
}

void MarkdownTextFeeder::setView(MarkdownViewModel *view) {
    if (view == view_)
        return;
    if (view_)
        disconnect(view_, nullptr, this, nullptr);
    view_ = view;
    if (view_)
        connect(view_, &MarkdownViewModel::lookChanged, this, [this] {
            emit inputChanged();
            write();
        });
    emit inputChanged();
    write();
}

qreal MarkdownTextFeeder::oneLineHeight() const {
    const MarkdownOptions options = view_ ? view_->options() : MarkdownOptions();
    const QFontMetricsF metrics(options.font.toFont());
    return metrics.boundingRect(QStringLiteral("\u2B24")).height() * options.lineHeightMultiple;
}

void MarkdownTextFeeder::write() {
    if (!document_ || !view_)
        return;
    const StyledText *text = item_.text();
    const StyledText next = text ? *text : StyledText();
    const LinkLook look = view_->linkLook();
    QTextDocument &document = *document_->textDocument();
    if (look != shownLook_) {
        // Links change colour everywhere: the whole text again.
        document.clear();
        shown_ = {};
        shownLook_ = look;
    }
    if (next == shown_)
        return;
    lastUpdate_ = writeStyledText(document, shown_, next, look);
    writtenCharacters_ += lastUpdate_.inserted;
    shown_ = next;
    accessibleText_ = next.readableText();
    ++writes_;
    emit written();
}

} // namespace TVKMarkdown
