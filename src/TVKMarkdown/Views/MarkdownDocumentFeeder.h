#pragma once
// What the text and code feeders share: the source of their item, the TextEdit's document they
// write, the view whose look they write with, and the item's accessible name. A new document, a new
// view or a new look of the view brings the document to the item again. Made in QML, a feeder writes
// nothing before its component is complete: until then its TextEdit may still lack the wrap mode and
// width that its bindings give it, and a text written then is laid out at the wrong width first (at
// width 0, a line per break opportunity: minutes for a million letters without a space). Main thread.
#include "TVKMarkdown/Views/MarkdownItemSource.h"
#include "TVKMarkdown/Views/MarkdownViewModel.h"

#include <QPointer>
#include <QQmlParserStatus>
#include <QQuickTextDocument>
#include <QtQml/qqmlregistration.h>

namespace TVKMarkdown {

class MarkdownDocumentFeeder : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ANONYMOUS
    Q_PROPERTY(TVKMarkdown::MarkdownItemSource *source READ source WRITE setSource NOTIFY inputChanged)
    Q_PROPERTY(QQuickTextDocument *document READ document WRITE setDocument NOTIFY inputChanged)
    Q_PROPERTY(TVKMarkdown::MarkdownViewModel *view READ view WRITE setView NOTIFY inputChanged)
    // The item's Accessible attached object, whose name the feeder writes from here. A binding
    // would copy the growing text into a script string on every update of a streamed reply, and
    // those strings start the QML engine's garbage collection, which marks every item view.
    Q_PROPERTY(QObject *accessible READ accessible WRITE setAccessible NOTIFY inputChanged)
    // What accessibility reads for the item.
    Q_PROPERTY(QString accessibleText READ accessibleText NOTIFY accessibleTextChanged)

public:
    MarkdownItemSource *source() const { return source_; }
    void setSource(MarkdownItemSource *source);
    QQuickTextDocument *document() const { return document_; }
    void setDocument(QQuickTextDocument *document);
    MarkdownViewModel *view() const { return view_; }
    void setView(MarkdownViewModel *view);
    QObject *accessible() const { return accessible_; }
    void setAccessible(QObject *accessible);
    QString accessibleText() const { return accessibleText_; }

    void classBegin() override;
    void componentComplete() override;

signals:
    void inputChanged();
    void accessibleTextChanged();

protected:
    explicit MarkdownDocumentFeeder(QObject *parent = nullptr);

    // The source has a new item: takes it and writes it.
    virtual void takeItem(const MarkdownItem &item) = 0;
    // The document was replaced: what it shows is not known any more.
    virtual void documentReplaced(QQuickTextDocument *previous) = 0;
    // Writes the item into the document, as far as it differs from what the document shows.
    virtual void refresh() = 0;
    // Gives the item this accessible name.
    void setAccessibleText(QString text);
    // Whether the document may be written: it and the view are there, and the component the feeder
    // is made in (if any) is complete.
    bool canWrite() const { return document_ && view_ && !beingMade_; }

    QPointer<QQuickTextDocument> document_;
    QPointer<MarkdownViewModel> view_;

private:
    QPointer<MarkdownItemSource> source_;
    QPointer<QObject> accessible_;
    QString accessibleText_;
    bool beingMade_ = false;
};

} // namespace TVKMarkdown
