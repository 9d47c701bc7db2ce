#include "TVKMarkdown/Views/MarkdownDocumentFeeder.h"

namespace TVKMarkdown {

MarkdownDocumentFeeder::MarkdownDocumentFeeder(QObject *parent)
    : QObject(parent) {}

void MarkdownDocumentFeeder::setDocument(QQuickTextDocument *document) {
    if (document == document_)
        return;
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
