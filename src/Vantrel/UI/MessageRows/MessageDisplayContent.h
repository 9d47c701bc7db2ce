#pragma once
// What one message shows, as pure functions of the message: the content its row's Markdown view
// renders, the message as one plain string (the history list's preview and a drag of the row), the
// model family and the plug-in its header shows, and the text a copy of the whole message puts on the
// pasteboard.
//
// A blocked message shows and gives the moderation notice whatever its content kind, so nothing it
// held reaches the screen, a shared image, the pasteboard or another app. Any thread.
#include "TVKMarkdown/Views/MarkdownViewModel.h"
#include "Tarvik/Message.h"

#include <QString>
#include <QUrl>

namespace Vantrel::MessageDisplay {

// "Contents may violate our content policy".
const QString &blockedNotice();

// The content of the row's Markdown view:
// - blocked: the notice, as plain text for plain-text content and as Markdown for every other kind;
// - plain text and Markdown: the text, followed directly by the typing dot while incomplete;
// - a browsing step: the dot alone (plain text) while it runs, then its status line;
// - a plug-in call: a line naming the plug-in, then the call's text in a plain-text code block;
// - a plug-in's answer: its Markdown.
TVKMarkdown::MarkdownContent displayContent(const Tarvik::Message &message);

// The notice when blocked; otherwise the plain text, followed directly by the typing dot while the
// message is incomplete. Also what a drag of the message carries.
QString displayText(const Tarvik::Message &message);

// The model family whose colour the message's header wears: "qrm4" or "qrm3_5".
QString modelFamily(const Tarvik::Message &message);

// The plug-in a call goes to or an answer comes from, named in the header; empty for other messages.
QString pluginName(const Tarvik::Message &message);
// The logo of the plug-in an answer comes from, when it has one that a plug-in cell would load too
// (shownLogoURL); empty for other messages.
QUrl pluginLogoUrl(const Tarvik::Message &message);

// What Copy of the whole message gives: the notice when blocked, otherwise the plain text (the dot
// is no text of the message).
QString copiedText(const Tarvik::Message &message);

// "Using <name>…", a blank line, then the call's text in a code block whose fence is longer than any
// run of backticks in the text, so the text can never close it and be read as Markdown. The name is
// shown as written: its Markdown characters are escaped.
QString pluginCallBlock(const QString &pluginName, const QString &text);

} // namespace Vantrel::MessageDisplay
