/*
 * Turns one message into the text, kind and plug-in details its row shows, choosing by the
 * alternative its content variant holds. The functions that give out the message's text test
 * isBlocked before handing over any of it and answer with the notice instead. Unfinished plain and
 * Markdown text gets the typing dot from one shared helper, while a plug-in call's name and text
 * are prepared so that neither is read as Markdown. Nothing is kept between calls except the
 * constant notice.
 */
#include "Vantrel/UI/MessageRows/MessageDisplayContent.h"

#include "Vantrel/UI/Plugins/PluginListModel.h"

#include <algorithm>

namespace Vantrel::MessageDisplay {

namespace {

using Kind = TVKMarkdown::MarkdownContent::Kind;
using Tarvik::Message;

// Any other character resets the count, so "a``b```" gives 3 and text without backticks gives 0.
qsizetype longestBacktickRun(const QString &text) {
    qsizetype longest = 0;
    qsizetype run = 0;
    for (const QChar c : text) {
        run = c == u'`' ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

// Every ASCII punctuation character escaped (Markdown lets each be escaped), line breaks made
// spaces: the text reads as written, on one line, and opens no link, image, emphasis or HTML.
QString escapedInline(const QString &text) {
    QString out;
    out.reserve(text.size() * 2);
    for (const QChar c : text) {
        if (c == u'\n' || c == u'\r') {
            out += u' ';
            continue;
        }
        // Markdown takes a backslash as an escape only before ASCII punctuation, hence the 0x80
        // limit. Unicode files some of those characters, such as $, + and <, under symbols, so
        // isPunct alone would miss them.
        if (c.unicode() < 0x80 && (c.isPunct() || c.isSymbol()))
            out += u'\\';
        out += c;
    }
    return out;
}

QString withDotWhileIncomplete(const Message &message) {
    return message.isComplete ? message.text() : message.text() + Message::typingIndicator();
}

} // namespace

const QString &blockedNotice() {
    static const QString notice = QStringLiteral("Contents may violate our content policy");
    return notice;
}

QString pluginCallBlock(const QString &pluginName, const QString &text) {
    // One backtick more than the longest run, but at least the three a fence needs: no backticks
    // give 3, a run of three gives 4.
    const QString fence(std::max<qsizetype>(3, longestBacktickRun(text) + 1), u'`');
    return QStringLiteral("Using ") + escapedInline(pluginName) + QStringLiteral("\u2026\n\n") + fence +
           QStringLiteral("plaintext\n") + text + u'\n' + fence;
}

TVKMarkdown::MarkdownContent displayContent(const Message &message) {
    const bool plainContent = std::holds_alternative<Message::PlainText>(message.content);
    if (message.isBlocked)
        return {plainContent ? Kind::PlainText : Kind::Markdown, blockedNotice()};
    if (plainContent)
        return {Kind::PlainText, withDotWhileIncomplete(message)};
    if (std::holds_alternative<Message::Markdown>(message.content))
        return {Kind::Markdown, withDotWhileIncomplete(message)};
    if (const auto *browsing = std::get_if<Tarvik::BrowsingCommand>(&message.content)) {
        if (!message.isComplete)
            return {Kind::PlainText, Message::typingIndicator()};
        return {Kind::Markdown, browsing->text()};
    }
    if (const auto *call = std::get_if<Tarvik::PluginCommand>(&message.content))
        return {Kind::Markdown, pluginCallBlock(call->pluginName, call->text)};
    // std::get throws for any alternative but PluginOutput, so a new content kind needs its own
    // branch above.
    return {Kind::Markdown, std::get<Tarvik::PluginOutput>(message.content).markdown};
}

QString displayText(const Message &message) {
    return message.isBlocked ? blockedNotice() : withDotWhileIncomplete(message);
}

QString modelFamily(const Message &message) {
    return message.model == Message::ModelType::qrm4 ? QStringLiteral("qrm4") : QStringLiteral("qrm3_5");
}

QString pluginName(const Message &message) {
    if (const auto *call = std::get_if<Tarvik::PluginCommand>(&message.content))
        return call->pluginName;
    if (const auto *output = std::get_if<Tarvik::PluginOutput>(&message.content))
        return output->pluginName;
    return {};
}

QUrl pluginLogoUrl(const Message &message) {
    if (const auto *output = std::get_if<Tarvik::PluginOutput>(&message.content))
        return shownLogoURL(output->pluginLogoURL);
    return {};
}

QString copiedText(const Message &message) {
    return message.isBlocked ? blockedNotice() : message.text();
}

} // namespace Vantrel::MessageDisplay
