#pragma once
// The select-text sheet's model: what it shows (a whole message, or one rendered item of a message)
// as one text, written into the sheet's own text view. Each source has an id ("message_<id>", or
// "markdown_item_<message id>" for any item of that message), by which the presenter tells sources
// apart. Message text is compiled with the citation links of the message views. The remote switch that
// turns off right-to-left detection is read at each build. Main thread.
#include "TVKMarkdown/MarkdownResult.h"
#include "TVKMarkdown/Views/MarkdownViewModel.h"
#include "Tarvik/Message.h"

#include <QObject>
#include <QPointer>
#include <QQuickTextDocument>
#include <QTextDocument>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <variant>

namespace Vantrel {

class SelectTextSheetModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the conversation screen")
    Q_PROPERTY(QString sourceId READ sourceId NOTIFY sourceChanged)
    Q_PROPERTY(bool dark READ isDark WRITE setDark NOTIFY sourceChanged)
    Q_PROPERTY(qreal textScale READ textScale WRITE setTextScale NOTIFY sourceChanged)

public:
    struct MessageSource {
        QString messageID;
        TVKMarkdown::MarkdownContent content; // what the message's row shows
    };
    struct ItemSource {
        QString messageID;
        TVKMarkdown::MarkdownItem item;
    };
    using Source = std::variant<MessageSource, ItemSource>;

    // disableRTLDetection empty: off.
    explicit SelectTextSheetModel(Source source, std::function<bool()> disableRTLDetection = {},
                                  QObject *parent = nullptr);

    // The whole message as its row shows it (a blocked message gives its notice).
    static Source messageSource(const Tarvik::Message &message);
    static QString idOf(const Source &source);
    QString sourceId() const { return idOf(source_); }
    void setSource(Source source);
    bool isDark() const { return dark_; }
    void setDark(bool dark);
    qreal textScale() const { return textScale_; }
    void setTextScale(qreal scale);

    // Replaces the view's text by the source's.
    Q_INVOKABLE void fill(QQuickTextDocument *document);
    // Puts the source's characters that the view's selection [from, to) shows on the clipboard: the
    // view's document holds break opportunities of its own in long runs.
    Q_INVOKABLE void copy(int from, int to) const;
    // The view's selection [from, to), at each change. Where the platform keeps a selection of its own
    // (X11's primary), the view puts its document's characters there; the source's replace them.
    Q_INVOKABLE void setSelection(int from, int to);

signals:
    void sourceChanged();

private:
    void keepPlatformSelectionExact();

    Source source_;
    std::function<bool()> disableRTLDetection_;
    bool dark_ = false;
    qreal textScale_ = 1.0;
    TVKMarkdown::StyledText shown_; // what the view's document holds
    QPointer<QTextDocument> document_;
    int selectionFrom_ = 0;
    int selectionTo_ = 0;
};

} // namespace Vantrel
