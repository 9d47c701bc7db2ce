#pragma once
// Feeds a text item into a read-only TextEdit's document through the styled-text writer: an equal
// item leaves the document untouched, a grown one rewrites it from its first change. Main thread.
#include "TVKMarkdown/Views/MarkdownDocumentFeeder.h"
#include "TVKMarkdown/Views/StyledTextDocument.h"

namespace TVKMarkdown {

// The base by its full name, which the QML type registration looks it up by.
class MarkdownTextFeeder : public TVKMarkdown::MarkdownDocumentFeeder {
    Q_OBJECT
    QML_ELEMENT
    // The least height: one line of the options' font and line height.
    Q_PROPERTY(qreal oneLineHeight READ oneLineHeight NOTIFY inputChanged)
    Q_PROPERTY(int writes READ writes NOTIFY written)
    // The side bars of the quotes, in the document's coordinates, as {x, y, height}; measured again
    // whenever the document is laid out anew.
    Q_PROPERTY(QVariantList quoteBars READ quoteBarList NOTIFY quoteBarsChanged)

public:
    explicit MarkdownTextFeeder(QObject *parent = nullptr);

    qreal oneLineHeight() const;
    int writes() const { return writes_; }
    QVariantList quoteBarList() const;
    const DocumentUpdate &lastUpdate() const { return lastUpdate_; }
    // Characters written into the document so far, for measurements.
    qsizetype writtenCharacters() const { return writtenCharacters_; }

signals:
    void written();
    void quoteBarsChanged();

private:
    void takeItem(const MarkdownItem &item) override;
    void documentReplaced(QQuickTextDocument *previous) override;
    void refresh() override;
    void measureQuoteBars();

    MarkdownItem item_;
    // What the document holds, and the link look it was written with.
    StyledText shown_;
    LinkLook shownLook_;
    int writes_ = 0;
    DocumentUpdate lastUpdate_;
    qsizetype writtenCharacters_ = 0;
    QList<QuoteBar> quoteBars_;
};

} // namespace TVKMarkdown
