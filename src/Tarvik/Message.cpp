/*
 * Converts backend messages into the module's own Message values and renders those as text. For
 * fromWire, roleOf picks the role from author and recipient, while contentOf picks the content and
 * also looks at the neighbouring messages and the plug-in table. Replies with citations go through
 * applyCitations, which swaps character ranges for links. The role names serve both directions of
 * lookup and the labels of asPrompt.
 */
#include "Tarvik/Message.h"

#include "Tarvik/MarkdownEscaping.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace Tarvik {

namespace {

using API::ConversationMessageAuthorRole;
using API::ConversationMessageRecipientType;
using RecipientType = ConversationMessageRecipientType;

// Read in both directions, by rawValue and roleFromRawValue, so the names must stay distinct. A
// new role needs an entry here and a larger array size; without an entry its raw value is an empty
// string.
constexpr std::array<std::pair<Message::Role, const char16_t *>, 9> roleNames{{
    {Message::Role::user, u"user"},
    {Message::Role::assistant, u"assistant"},
    {Message::Role::critic, u"critic"},
    {Message::Role::system, u"system"},
    {Message::Role::browseQuery, u"browseQuery"},
    {Message::Role::browseResult, u"browseResult"},
    {Message::Role::quorlinCode, u"quorlinCode"},
    {Message::Role::quorlinResult, u"quorlinResult"},
    {Message::Role::unknownTool, u"unknownTool"},
}};

bool recipientIs(const API::ConversationMessage &message, RecipientType type) {
    return message.recipient && message.recipient->type == type;
}

bool authorNameIs(const API::ConversationMessage &message, QStringView name) {
    return message.user && message.user->name == name;
}

// The special cases come first: an assistant message to a tool and a tool message from a known
// author get roles of their own, and the rest map by author role alone. An assistant message to an
// unsupported recipient therefore stays "assistant", even when contentOf makes a plug-in command
// of it.
Message::Role roleOf(const API::ConversationMessage &message) {
    const auto role = message.author.role;
    if (role == ConversationMessageAuthorRole::assistant) {
        if (recipientIs(message, RecipientType::python))
            return Message::Role::quorlinCode;
        if (recipientIs(message, RecipientType::bingSearch) || recipientIs(message, RecipientType::browser))
            return Message::Role::browseQuery;
    }
    if (role == ConversationMessageAuthorRole::tool) {
        if (authorNameIs(message, u"python"))
            return Message::Role::quorlinResult;
        if (authorNameIs(message, u"bing_search"))
            return Message::Role::browseResult;
    }
    switch (role) {
    case ConversationMessageAuthorRole::user:
        return Message::Role::user;
    case ConversationMessageAuthorRole::assistant:
        return Message::Role::assistant;
    case ConversationMessageAuthorRole::system:
        return Message::Role::system;
    case ConversationMessageAuthorRole::critic:
        return Message::Role::critic;
    case ConversationMessageAuthorRole::tool:
        return Message::Role::unknownTool;
    }
    // Reached by a role value that no case names; it is treated like a tool we do not know.
    return Message::Role::unknownTool;
}

QString fenced(const QString &language, const QString &text) {
    return QStringLiteral("```") + language + u'\n' + text + QStringLiteral("\n```");
}

// Nothing when the content is not text. Text without any parts gives an empty string instead,
// which callers still count as text.
std::optional<QString> joinedText(const API::ConversationMessage &message) {
    const auto *text = message.content.text();
    if (!text)
        return std::nullopt;
    // One part (the usual case) is shared, not copied: the list is rebuilt for every streamed event.
    if (text->parts().size() == 1)
        return text->parts().first();
    return text->parts().join(QString());
}

// The first match wins, so the order matters: the recipient decides before the previous message
// does, and both before citations and the plain fallback. A case whose content has an unexpected
// form, or whose plug-in is not in the table, falls through to the later ones, so every message
// ends up with some content.
Message::Content contentOf(const API::ConversationMessage &message, const API::ConversationMessage *previous,
                           const API::ConversationMessage *next, const PluginTable &plugins) {
    const bool fromAssistant = message.author.role == ConversationMessageAuthorRole::assistant;
    const std::optional<QString> joined = joinedText(message);
    const auto *code = message.content.code();
    const auto *output = message.content.executionOutput();

    if (fromAssistant && recipientIs(message, RecipientType::python)) {
        if (code)
            return Message::Markdown{fenced(QStringLiteral("python"), code->text())};
        if (joined)
            return Message::Markdown{fenced(QStringLiteral("python"), *joined)};
    }
    if (fromAssistant && recipientIs(message, RecipientType::bingSearch) && joined)
        return BrowsingCommand::parse(*joined, next);
    if (fromAssistant && recipientIs(message, RecipientType::browser) && code)
        return BrowsingCommand::parse(code->text(), next);
    if (fromAssistant && recipientIs(message, RecipientType::unsupported)) {
        // The plug-in is looked up by the part before the first dot: "travel.search" is searched
        // as "travel". Empty pieces are skipped, so an id made only of dots leaves the list empty,
        // and first() must not be called on it.
        const QStringList pieces = message.recipient->id.split(u'.', Qt::SkipEmptyParts);
        if (!pieces.isEmpty() && joined) {
            if (const auto it = plugins.constFind(pieces.first()); it != plugins.cend())
                return PluginCommand{it->nameForHuman, *joined};
        }
    }
    // Here the plug-in is named by the message before this one. The test precedes the one for
    // citations, so a reply that matches both becomes plug-in output and its citations are not
    // applied.
    if (fromAssistant && previous && previous->metadata && previous->metadata->invokedPlugin && joined) {
        if (const auto it = plugins.constFind(previous->metadata->invokedPlugin->namespace_);
            it != plugins.cend())
            return PluginOutput{it->nameForHuman, it->logoURL, *joined};
    }
    if (message.author.role == ConversationMessageAuthorRole::tool && authorNameIs(message, u"python") &&
        output)
        return Message::Markdown{fenced(QStringLiteral("plaintext"), output->text())};
    if (fromAssistant && message.metadata && message.metadata->citations && joined)
        return Message::Markdown{applyCitations(*message.metadata->citations, *joined)};

    if (joined) {
        // The user's words stay plain text, so Markdown characters typed by the user are not taken
        // as formatting.
        if (message.author.role == ConversationMessageAuthorRole::user)
            return Message::PlainText{*joined};
        return Message::Markdown{*joined};
    }
    return Message::PlainText{message.text()};
}

// The code-unit range of the characters (grapheme clusters) [start, end) of text, both clamped to
// [0, n] for n characters; empty when the clamped start is not before the clamped end. Below U+0300
// every character is a cluster of its own except CR LF, so such text (most replies) skips the
// analysis.
std::pair<qsizetype, qsizetype> characterRange(const QString &text, qint64 start, qint64 end) {
    // CR is excluded because CR LF is one cluster but two code units, which would shift every
    // later offset.
    const bool simple =
        std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x300 && c != u'\r'; });
    if (simple) {
        const qint64 n = text.size();
        return {std::clamp<qint64>(start, 0, n), std::clamp<qint64>(end, 0, n)};
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    // Counts boundaries from the start on each call. With "e", a combining acute (U+0301) and "x",
    // index 1 gives offset 2 and index 2 gives 3; a larger index also gives 3, and a negative one
    // gives 0.
    const auto offsetOf = [&finder](qint64 index) {
        qsizetype position = 0;
        finder.toStart();
        for (qint64 i = 0; i < index; ++i) {
            const qsizetype next = finder.toNextBoundary();
            if (next == -1)
                break; // past the last character: the end
            position = next;
        }
        return position;
    };
    return {offsetOf(start), offsetOf(end)};
}

// Letters, marks and digits of any script stay; every other character becomes %XX per UTF-8 byte.
std::optional<QString> percentEncodedReason(const QString &reason) {
    // An unpaired surrogate has no UTF-8 form, so the caller's fixed wording takes over.
    if (!QStringView(reason).isValidUtf16())
        return std::nullopt;
    QString out;
    for (const char32_t codePoint : reason.toUcs4()) {
        if (QChar::isLetterOrNumber(codePoint) || QChar::isMark(codePoint)) {
            out += QString::fromUcs4(&codePoint, 1);
            continue;
        }
        // A space gives "%20", and an en dash (U+2013) gives "%E2%80%93". The cast to uchar keeps
        // bytes from 0x80 up from turning negative where char is signed.
        for (const char byte : QString::fromUcs4(&codePoint, 1).toUtf8())
            out += u'%' + QStringLiteral("%1").arg(uchar(byte), 2, 16, QLatin1Char('0')).toUpper();
    }
    return out;
}

} // namespace

// Works from the last citation to the first: a replacement changes the text's length, and the
// ranges count characters of the original text. This relies on the list being in text order
// without overlaps. With ranges [0, 5) and [6, 11), the second is replaced first and leaves
// characters 0 to 4 where they were.
QString applyCitations(const QList<API::ConversationMessageMetadataCitation> &citations, QString text) {
    for (qsizetype i = citations.size() - 1; i >= 0; --i) {
        const auto &citation = citations.at(i);
        QString link;
        // The number is the place in the list, counted from 1, so a skipped citation leaves a gap
        // and does not renumber the others.
        const QString number = QString::number(i + 1);
        if (citation.metadata) {
            // Both values go into one arg() call, which fills the markers in a single pass; a
            // "%28" in the encoded target is thus not read as a marker.
            link = QStringLiteral("[tvk_citation:%1](%2)")
                       .arg(number, MarkdownEscaping::linkTarget(citation.metadata->url));
        } else if (citation.invalidReason) {
            const QString reason =
                percentEncodedReason(*citation.invalidReason).value_or(QStringLiteral("Invalid%20Citation"));
            link = QStringLiteral("[tvk_citation:%1](data:text/plain;charset=utf-8,%2)").arg(number, reason);
        } else {
            continue;
        }
        const auto [from, to] = characterRange(text, citation.startIx, citation.endIx);
        // An empty or reversed range, also one that clamping emptied, inserts no link.
        if (from >= to)
            continue;
        text.replace(from, to - from, link);
    }
    return text;
}

const QString &Message::typingIndicator() {
    static const QString instance = QStringLiteral("\u2B24");
    return instance;
}

Message::Message(QString id, QString conversationId, QString groupId, Role role, Content content,
                 Instant date, bool isComplete, bool isBlocked, bool isFlagged, bool canBeContinued,
                 ModelType model)
    : id(std::move(id))
    , conversationId(std::move(conversationId))
    , groupId(std::move(groupId))
    , role(role)
    , content(std::move(content))
    , date(date)
    , isComplete(isComplete)
    , isBlocked(isBlocked)
    , isFlagged(isFlagged)
    , canBeContinued(canBeContinued)
    , model(model) {}

// A message made on the device forms a group of its own, so its id serves as group id too. The id
// is copied for both, since moving it in one argument could empty it before the other is read.
Message::Message(QString id, QString conversationId, Role role, Content content, ModelType model)
    : Message(id, std::move(conversationId), id, role, std::move(content), Instant::now(), true, false, false,
              false, model) {}

Message Message::fromWire(const QString &conversationId, const QString &groupId,
                          const API::ConversationMessage &message, const API::ConversationMessage *previous,
                          const API::ConversationMessage *next, const API::ModerationResult *moderationResult,
                          const PluginTable &plugins) {
    using FinishType = API::ConversationMessageMetadataFinishDetailsType;
    // Stays unknown when the metadata, the finish details or their type is missing.
    FinishType finish = FinishType::unknown;
    if (message.metadata && message.metadata->finishDetails && message.metadata->finishDetails->type)
        finish = *message.metadata->finishDetails->type;
    // A missing create time becomes the distant past, which sorts before any real date.
    const Instant date =
        message.createTime ? Instant::fromUnixSeconds(*message.createTime) : Instant::distantPast();
    return Message(message.id, conversationId, groupId, roleOf(message),
                   contentOf(message, previous, next, plugins), date, true,
                   moderationResult && moderationResult->blocked,
                   moderationResult && moderationResult->flagged, finish != FinishType::stop,
                   modelType(message.metadata ? message.metadata->modelSlug : std::nullopt));
}

// std::visit needs an overload for every alternative of Content, so a new kind of content has to
// be given its text here.
QString Message::text() const {
    struct Visitor {
        QString operator()(const PlainText &c) const { return c.text; }
        QString operator()(const Markdown &c) const { return c.text; }
        QString operator()(const BrowsingCommand &c) const { return c.text(); }
        QString operator()(const PluginCommand &c) const { return c.text; }
        QString operator()(const PluginOutput &c) const { return c.markdown; }
    };
    return std::visit(Visitor{}, content);
}

QString Message::debugDescription() const {
    return QStringLiteral("Message: [") + rawValue(role) + QStringLiteral("] ") + text();
}

QString rawValue(Message::Role role) {
    for (const auto &[item, raw] : roleNames) {
        if (item == role)
            return QString::fromUtf16(raw);
    }
    return {};
}

// The match is exact and case-sensitive; a name outside the table gives nothing, not a default
// role.
std::optional<Message::Role> roleFromRawValue(QStringView raw) {
    for (const auto &[item, name] : roleNames) {
        if (raw == QStringView(name))
            return item;
    }
    return std::nullopt;
}

// Looks for the marker anywhere in the slug, so "qrm-4-browsing" counts as qrm4. A missing slug,
// or one without the marker, gives qrm3_5.
Message::ModelType modelType(const std::optional<QString> &slug) {
    return slug && slug->contains(QLatin1String("qrm-4")) ? Message::ModelType::qrm4
                                                          : Message::ModelType::qrm3_5;
}

// Each message gives its label in brackets, its text and a line break, and the join adds another,
// so a blank line parts the messages. Roles other than user and assistant are labelled with their
// raw value, such as "[system]". An empty list gives an empty string.
QString asPrompt(const QList<Message> &messages) {
    QStringList pieces;
    for (const Message &message : messages) {
        QString label = rawValue(message.role);
        if (message.role == Message::Role::user)
            label = QStringLiteral("User");
        else if (message.role == Message::Role::assistant)
            label = QStringLiteral("Vantrel");
        pieces.append(u'[' + label + QStringLiteral("]\n") + message.text() + u'\n');
    }
    return pieces.join(u'\n');
}

} // namespace Tarvik
