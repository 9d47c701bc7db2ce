#include "Vantrel/UI/Share/SelectTextSheetModel.h"

#include "Styleguide/NamedColors.h"
#include "Vantrel/UI/MessageRows/CitationLinks.h"
#include "Vantrel/UI/MessageRows/MessageDisplayContent.h"
#include "Vantrel/UI/Share/SelectableText.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQuickTextDocument>

namespace Vantrel {

SelectTextSheetModel::SelectTextSheetModel(Source source, std::function<bool()> disableRTLDetection,
                                           QObject *parent)
    : QObject(parent)
    , source_(std::move(source))
    , disableRTLDetection_(std::move(disableRTLDetection)) {}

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
    const SelectableTextLook look{Styleguide::namedColor(u"Label", dark_), textScale_,
                                  disableRTLDetection_ && disableRTLDetection_(), CitationLinks::parsers()};
    TVKMarkdown::StyledText text;
    if (const auto *message = std::get_if<MessageSource>(&source_))
        text = selectableText(message->content, look);
    else
        text = selectableText(std::get<ItemSource>(source_).item, look).value_or(TVKMarkdown::StyledText());
    fillDocument(*document->textDocument(), text);
    shown_ = std::move(text);
}

void SelectTextSheetModel::copy(int from, int to) const {
    if (from != to)
        QGuiApplication::clipboard()->setMimeData(copiedSelection(shown_, from, to).release());
}

} // namespace Vantrel
