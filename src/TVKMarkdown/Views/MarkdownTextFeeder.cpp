/*
 * Writes a text item into a text document by difference and measures quote bars from the resulting
 * layout. takeItem() stores the item and refresh() writes it against shown_, the text the document
 * is taken to hold, so whatever empties or swaps the document must reset shown_ too. A change of
 * the layout's size leads to measureQuoteBars(), which signals only when the bars differ.
 */
#include "TVKMarkdown/Views/MarkdownTextFeeder.h"

#include "TVKMarkdown/Views/ViewportCulling.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QTextDocument>

namespace TVKMarkdown {

MarkdownTextFeeder::MarkdownTextFeeder(QObject *parent)
    : MarkdownDocumentFeeder(parent) {}

void MarkdownTextFeeder::documentReplaced(QQuickTextDocument *previous) {
    if (previous)
        disconnect(previous->textDocument()->documentLayout(), nullptr, this, nullptr);
    // Nothing has been written into the new document yet, so the next write starts from empty
    // text.
    shown_ = {};
    if (document_)
        connect(document_->textDocument()->documentLayout(),
                &QAbstractTextDocumentLayout::documentSizeChanged, this,
                &MarkdownTextFeeder::measureQuoteBars);
}

void MarkdownTextFeeder::takeItem(const MarkdownItem &item) {
    if (item == item_)
        return;
    item_ = item;
    emit inputChanged();
    refresh();
}

qreal MarkdownTextFeeder::oneLineHeight() const {
    // Without a view the default options decide the height.
    const MarkdownOptions options = view_ ? view_->options() : MarkdownOptions();
    const QFontMetricsF metrics(options.font.toFont());
    return metrics.boundingRect(QStringLiteral("\u2B24")).height() * options.lineHeightMultiple;
}

QVariantList MarkdownTextFeeder::quoteBarList() const {
    // The bar stands in the quote's indent, before its text 15 further in.
    const qreal width = document_ ? document_->textDocument()->textWidth() : 0;
    QVariantList list;
    for (const QuoteBar &bar : quoteBars_) {
        const qreal x = bar.indent + 4;
        // With an indent of 20 and a text width of 300, x is 24, or 300 - 24 - 3 = 273 when right
        // to left.
        list.append(QVariantMap{{QStringLiteral("x"), bar.rightToLeft ? width - x - 3 : x},
                                {QStringLiteral("y"), bar.top},
                                {QStringLiteral("height"), bar.height}});
    }
    return list;
}

void MarkdownTextFeeder::measureQuoteBars() {
    QList<QuoteBar> bars = document_ ? quoteBars(*document_->textDocument()) : QList<QuoteBar>();
    if (bars == quoteBars_)
        return;
    quoteBars_ = std::move(bars);
    emit quoteBarsChanged();
}

void MarkdownTextFeeder::refresh() {
    // The code below uses view_ and document_ without checks of its own and relies on this one.
    if (!canWrite())
        return;
    const StyledText *text = item_.text();
    const StyledText next = text ? *text : StyledText();
    const LinkLook look = view_->linkLook();
    QTextDocument &document = *document_->textDocument();
    if (look != shownLook_) {
        // Links change colour everywhere: the whole text again.
        document.clear();
        // If this kept the old text, an equal item would return early below and leave the cleared
        // document empty.
        shown_ = {};
        shownLook_ = look;
    }
    if (next == shown_)
        return;
    // The document's characters go nowhere but to the screen: long runs may take breaks of their own.
    lastUpdate_ = writeStyledText(document, shown_, next, look, LongRuns::Breakable);
    writtenCharacters_ += lastUpdate_.inserted;
    cullToViewportWhenLarge(document_);
    // The writer compares against the old text, so shown_ is replaced only after the write.
    shown_ = next;
    // Accessibility reads the text's characters.
    setAccessibleText(next.readableText());
    ++writes_;
    emit written();
}

} // namespace TVKMarkdown
