#pragma once
// What the text and code feeders share: the TextEdit's document they write and the view whose look
// they write with. A new document, a new view or a new look of the view brings the document to the
// item again. Main thread.
#include "TVKMarkdown/Views/MarkdownViewModel.h"

#include <QPointer>
#include <QQuickTextDocument>
#include <QtQml/qqmlregistration.h>

namespace TVKMarkdown {

class MarkdownDocumentFeeder : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QQuickTextDocument *document READ document WRITE setDocument NOTIFY inputChanged)
    Q_PROPERTY(TVKMarkdown::MarkdownViewModel *view READ view WRITE setView NOTIFY inputChanged)

public:
    QQuickTextDocument *document() const { return document_; }
    void setDocument(QQuickTextDocument *document);
    MarkdownViewModel *view() const { return view_; }
    void setView(MarkdownViewModel *view);

signals:
    void inputChanged();

protected:
    explicit MarkdownDocumentFeeder(QObject *parent = nullptr);

    // The document was replaced: what it shows is not known any more.
    virtual void documentReplaced(QQuickTextDocument *previous) = 0;
    // Writes the item into the document, as far as it differs from what the document shows.
    virtual void refresh() = 0;

    QPointer<QQuickTextDocument> document_;
    QPointer<MarkdownViewModel> view_;
};

} // namespace TVKMarkdown
