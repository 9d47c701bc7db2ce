/*
 * Turns the current source into one styled text, writes it into the view's document and keeps the
 * same text in shown_. Copying and the repair of the platform's selection both read shown_,
 * because positions in the view's document can differ from positions in the source. Changing the
 * source, the dark flag or the scale only emits sourceChanged; document and shown_ stay as they
 * are until fill is called again.
 */
#include "Vantrel/UI/Share/SelectTextSheetModel.h"

#include "Styleguide/NamedColors.h"
#include "TVKMarkdown/Views/ViewportCulling.h"
#include "Vantrel/UI/MessageRows/CitationLinks.h"
#include "Vantrel/UI/MessageRows/MessageDisplayContent.h"
#include "Vantrel/UI/Share/SelectableText.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QQuickTextDocument>
#include <QTextCursor>
#include <QTextDocumentFragment>

namespace Vantrel {

SelectTextSheetModel::SelectTextSheetModel(Source source, std::function<bool()> disableRTLDetection,
                                           QObject *parent)
    : QObject(parent)
    , source_(std::move(source))
    , disableRTLDetection_(std::move(disableRTLDetection)) {
    // Queued: the view writes the platform's selection as it ends a selection, after telling us where
    // the selection is; the exact characters go there once it is done.
    connect(QGuiApplication::clipboard(), &QClipboard::selectionChanged, this,
            &SelectTextSheetModel::keepPlatformSelectionExact, Qt::QueuedConnection);
}

SelectTextSheetModel::Source SelectTextSheetModel::messageSource(const Tarvik::Message &message) {
    return MessageSource{message.id, MessageDisplay::displayContent(message)};
}

QString SelectTextSheetModel::idOf(const Source &source) {
    if (const auto *message = std::get_if<MessageSource>(&source))
        return QStringLiteral("message_") + message->messageID;
    return QStringLiteral("markdown_item_") + std::get<ItemSource>(source).messageID;
}

void SelectTextSheetModel::setSource(Source source) {
    source_ = std::move(source);
    emit sourceChanged();
}

void SelectTextSheetModel::setDark(bool dark) {
    if (dark_ == dark)
        return;
    dark_ = dark;
    emit sourceChanged();
}

void SelectTextSheetModel::setTextScale(qreal scale) {
    if (qFuzzyCompare(textScale_, scale))
        return;
    textScale_ = scale;
    emit sourceChanged();
}

void SelectTextSheetModel::fill(QQuickTextDocument *document) {
    if (!document || !document->textDocument())
        return;
    // The switch is tested for emptiness first, since calling an empty std::function throws.
    const SelectableTextLook look{Styleguide::namedColor(u"Label", dark_), textScale_,
                                  disableRTLDetection_ && disableRTLDetection_(), CitationLinks::parsers()};
    TVKMarkdown::StyledText text;
    // An image item has no text, so it fills the view with an empty text instead of leaving the
    // previous source on show.
    if (const auto *message = std::get_if<MessageSource>(&source_))
        text = selectableText(message->content, look);
    else
        text = selectableText(std::get<ItemSource>(source_).item, look).value_or(TVKMarkdown::StyledText());
    fillDocument(*document->textDocument(), text);
    TVKMarkdown::cullToViewportWhenLarge(document);
    // Moved only after fillDocument has read it. From here on shown_ and document_ describe the
    // same content, which both copying and the selection repair count on.
    shown_ = std::move(text);
    document_ = document->textDocument();
}

// An empty selection leaves the clipboard as it was. The clipboard takes ownership of the data,
// hence release().
void SelectTextSheetModel::copy(int from, int to) const {
    if (from != to)
        QGuiApplication::clipboard()->setMimeData(copiedSelection(shown_, from, to).release());
}

// A selection made backwards, say from 9 to 4, is stored as 4 to 9.
void SelectTextSheetModel::setSelection(int from, int to) {
    selectionFrom_ = std::min(from, to);
    selectionTo_ = std::max(from, to);
}

void SelectTextSheetModel::keepPlatformSelectionExact() {
    QClipboard *clipboard = QGuiApplication::clipboard();
    // document_ is null before the first fill and again once the view's document is destroyed, as
    // QPointer clears itself.
    if (!clipboard->supportsSelection() || !clipboard->ownsSelection() || !document_ ||
        selectionFrom_ == selectionTo_)
        return;
    // Only the selection this view wrote: another text field of the app may have written it since.
    QTextCursor cursor(document_);
    // The positions may date from a longer text than the document holds now. characterCount
    // includes the closing paragraph separator, so the last valid position is one less: for "abc"
    // the count is 4 and the limit 3.
    cursor.setPosition(std::min(selectionFrom_, document_->characterCount() - 1));
    cursor.setPosition(std::min(selectionTo_, document_->characterCount() - 1), QTextCursor::KeepAnchor);
    const QString written = clipboard->text(QClipboard::Selection);
    if (written != QTextDocumentFragment(cursor).toPlainText())
        return;
    auto exact = copiedSelection(shown_, selectionFrom_, selectionTo_);
    if (exact->text() != written) // equal once the exact text is there, which ends the round
        clipboard->setMimeData(exact.release(), QClipboard::Selection);
}

} // namespace Vantrel
