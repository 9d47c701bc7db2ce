#pragma once
// The text of a message, or of one rendered item of it, flattened for selecting and copying: Markdown
// is compiled again and each item becomes text (a table as tab-separated lines under a bold header, its
// cells as the table shows them and its tab stops at the columns' edges; code in monospace at the
// subheadline size; images left out), the items joined by a blank line. A plain-text message stays
// literal. Pure: the result is a StyledText that fillDocument writes into a document.
#include "TVKMarkdown/MarkdownCompiler.h"
#include "TVKMarkdown/MarkdownResult.h"
#include "TVKMarkdown/Views/MarkdownViewModel.h"

#include <QColor>

#include <memory>
#include <optional>

class QMimeData;
class QTextDocument;

namespace Vantrel {

struct SelectableTextLook {
    QColor label;                     // the colour of every text
    qreal textScale = 1.0;            // the user's text scale
    bool disableRTLDetection = false; // the remote switch
    QList<TVKMarkdown::CustomLinkParser> linkParsers;
};

// The whole message's text; never nothing.
TVKMarkdown::StyledText selectableText(const TVKMarkdown::MarkdownContent &content,
                                       const SelectableTextLook &look);
// One item's text; nothing for an image.
std::optional<TVKMarkdown::StyledText> selectableText(const TVKMarkdown::MarkdownItem &item,
                                                      const SelectableTextLook &look);

// Replaces what document holds by text (through the document's own cursor, so a view's document keeps
// its identity). Its long runs get break opportunities of their own, so copy with copiedSelection.
void fillDocument(QTextDocument &document, const TVKMarkdown::StyledText &text);

// What the selection [from, to) of a document that fillDocument filled with text copies: the text's
// own characters, as plain text and as HTML with their formats.
std::unique_ptr<QMimeData> copiedSelection(const TVKMarkdown::StyledText &text, qsizetype from, qsizetype to);

} // namespace Vantrel
