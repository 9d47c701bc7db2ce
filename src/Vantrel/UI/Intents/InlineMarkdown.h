#pragma once
// Reply text for a place that lays out inline Markdown only (emphasis, strong emphasis, inline code,
// links, line breaks), rewritten as Markdown the compiler reads that way: whatever would open a block
// at the start of a line (a heading's #, a quote's >, a list's marker, a code fence, a table's
// delimiter row, a thematic break or setext underline, an HTML tag) is escaped, so it shows as
// written; and a line's leading blanks become no-break spaces, so no line is taken for indented code
// and its indentation shows. Any thread.
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace Vantrel {

QString inlineOnlyMarkdown(const QString &text);

// The same for QML: markdown follows content.
class InlineMarkdown : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString content READ content WRITE setContent NOTIFY contentChanged)
    Q_PROPERTY(QString markdown READ markdown NOTIFY contentChanged)

public:
    using QObject::QObject;

    QString content() const { return content_; }
    void setContent(const QString &content);
    QString markdown() const { return markdown_; }

signals:
    void contentChanged();

private:
    QString content_;
    QString markdown_;
};

} // namespace Vantrel
