#pragma once
// The backend's message as it travels and as the conversation tree keeps it (also in the cache
// files): id, author role, optional user name, content, optional create time (seconds since 1970,
// with a fraction), optional end-of-turn flag, optional metadata and optional recipient. Keys this
// type does not list are dropped; an absent optional is left out when written.
#include "API/Content.h"
#include "API/ConversationMessageMetadata.h"

#include <QDateTime>
#include <QMetaType>

namespace API {

// A role outside these five fails the whole message.
enum class ConversationMessageAuthorRole { user, assistant, system, critic, tool };

template <>
struct WireEnumTraits<ConversationMessageAuthorRole> {
    using E = ConversationMessageAuthorRole;
    static constexpr const char *typeName = "ConversationMessageAuthorRole";
    static constexpr std::array<std::pair<E, std::u16string_view>, 5> cases{{
        {E::user, u"user"},
        {E::assistant, u"assistant"},
        {E::system, u"system"},
        {E::critic, u"critic"},
        {E::tool, u"tool"},
    }};
    static constexpr std::optional<E> catchAll = std::nullopt;
};

// What a recipient string says; `unsupported` for any recipient this client does not know.
enum class ConversationMessageRecipientType { all, python, bingSearch, browser, unsupported };

template <>
struct WireEnumTraits<ConversationMessageRecipientType> {
    using E = ConversationMessageRecipientType;
    static constexpr const char *typeName = "ConversationMessageRecipientType";
    static constexpr std::array<std::pair<E, std::u16string_view>, 5> cases{{
        {E::all, u"all"},
        {E::python, u"python"},
        {E::bingSearch, u"bing_search"},
        {E::browser, u"browser"},
        {E::unsupported, u"unsupported"},
    }};
    static constexpr std::optional<E> catchAll = E::unsupported;
};

struct ConversationMessageAuthor {
    ConversationMessageAuthorRole role = ConversationMessageAuthorRole::user;
    bool operator==(const ConversationMessageAuthor &) const = default;
};

// On a tool message, the name of the tool that spoke ("python" for code execution).
struct ConversationMessageUser {
    QString name;
    bool operator==(const ConversationMessageUser &) const = default;
};

// A recipient is a bare JSON string. An unknown one keeps its text in `id` and is written back
// exactly as read.
struct ConversationMessageRecipient {
    QString id;
    ConversationMessageRecipientType type = ConversationMessageRecipientType::unsupported;
    static ConversationMessageRecipient fromString(QString id);
    bool operator==(const ConversationMessageRecipient &) const = default;
};

struct ConversationMessage {
    QString id;
    ConversationMessageAuthor author;
    std::optional<ConversationMessageUser> user;
    Content content = Content(TextContent::fromText({}));
    std::optional<double> createTime;
    std::optional<bool> endTurn;
    std::optional<ConversationMessageMetadata> metadata;
    std::optional<ConversationMessageRecipient> recipient;

    // The plain text: text parts joined with nothing between them, the text of output and code,
    // "System error" and "Unsupported content" for the payload-free contents.
    QString text() const;
    // The create time as a point in time; without one, the current time at every reading.
    QDateTime creationDate() const;
    // "ConversationMessage: [<role>] <text>"
    QString debugDescription() const;

    bool operator==(const ConversationMessage &) const = default;
};

API_DECLARE_JSON_CODEC(ConversationMessageAuthor)
API_DECLARE_JSON_CODEC(ConversationMessageUser)
API_DECLARE_JSON_CODEC(ConversationMessageRecipient)
API_DECLARE_JSON_CODEC(ConversationMessage)

} // namespace API

Q_DECLARE_METATYPE(API::ConversationMessage)
