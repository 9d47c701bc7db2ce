/*
 * Holds a feeder's inputs and turns their changes into calls to the subclass: a new source or item
 * ends in takeItem, a new document, view or look in refresh. QML calls classBegin before it sets
 * the properties and componentComplete after, and canWrite is false in between. The refresh at the
 * end then does the writing held back until then.
 */
#include "TVKMarkdown/Views/MarkdownDocumentFeeder.h"

namespace TVKMarkdown {

MarkdownDocumentFeeder::MarkdownDocumentFeeder(QObject *parent)
    : QObject(parent) {}

void MarkdownDocumentFeeder::classBegin() {
    beingMade_ = true;
}

void MarkdownDocumentFeeder::componentComplete() {
    beingMade_ = false;
    refresh();
}

void MarkdownDocumentFeeder::setSource(MarkdownItemSource *source) {
    if (source == source_)
        return;
    if (source_)
        disconnect(source_, nullptr, this, nullptr);
    source_ = source;
    if (source_)
        connect(source_, &MarkdownItemSource::itemChanged, this, [this] { takeItem(source_->item()); });
    emit inputChanged();
    // Without a source the subclass is handed a default-made item.
    takeItem(source_ ? source_->item() : MarkdownItem());
}

void MarkdownDocumentFeeder::setDocument(QQuickTextDocument *document) {
    if (document == document_)
        return;
    // document_ is already the new one when the subclass is told, and it must forget the old text
    // before refresh compares against it.
    QQuickTextDocument *previous = std::exchange(document_, document);
    documentReplaced(previous);
    emit inputChanged();
    refresh();
}

void MarkdownDocumentFeeder::setView(MarkdownViewModel *view) {
    if (view == view_)
        return;
    if (view_)
        disconnect(view_, nullptr, this, nullptr);
    view_ = view;
    if (view_)
        connect(view_, &MarkdownViewModel::lookChanged, this, [this] {
            emit inputChanged();
            refresh();
        });
    emit inputChanged();
    refresh();
}

void MarkdownDocumentFeeder::setAccessible(QObject *accessible) {
    if (accessible == accessible_)
        return;
    accessible_ = accessible;
    // The text may have been set before this object arrived, so it is written here as well.
    if (accessible_)
        accessible_->setProperty("name", accessibleText_);
    emit inputChanged();
}

void MarkdownDocumentFeeder::setAccessibleText(QString text) {
    if (text == accessibleText_)
        return;
    accessibleText_ = std::move(text);
    if (accessible_)
        accessible_->setProperty("name", accessibleText_);
    emit accessibleTextChanged();
}

} // namespace TVKMarkdown
