#pragma once
// Bodies of the endpoints about one message: feedback, moderation and follow-up suggestions.
// Requests are encoded only, responses decoded only.
#include "API/ModerationResult.h"
#include "Platform/Json/WireEnum.h"

namespace API {

enum class MessageFeedbackRating { thumbsUp, thumbsDown };

template <>
struct WireEnumTraits<MessageFeedbackRating> {
    using E = MessageFeedbackRating;
    static constexpr const char *typeName = "MessageFeedbackRating";
    static constexpr std::array<std::pair<E, std::u16string_view>, 2> cases{{
        {E::thumbsUp, u"thumbsUp"},
        {E::thumbsDown, u"thumbsDown"},
    }};
    static constexpr std::optional<E> catchAll = std::nullopt;
};

struct MessageFeedbackRequest {
    // Raw values keep their camel case; "false" is a string, not a boolean.
    enum class Tag { harmful, false_, notHelpful };

    QString conversationId;
    QString messageId;
    MessageFeedbackRating rating = MessageFeedbackRating::thumbsUp;
    std::optional<QList<Tag>> tags; // an empty list is written as []
    std::optional<QString> text;
};

template <>
struct WireEnumTraits<MessageFeedbackRequest::Tag> {
    using E = MessageFeedbackRequest::Tag;
    static constexpr const char *typeName = "Tag";
    static constexpr std::array<std::pair<E, std::u16string_view>, 3> cases{{
        {E::harmful, u"harmful"},
        {E::false_, u"false"},
        {E::notHelpful, u"notHelpful"},
    }};
    static constexpr std::optional<E> catchAll = std::nullopt;
};

struct MessageFeedbackResponse {
    QString conversationId;
    QString id;
    QString userId;
    MessageFeedbackRating rating = MessageFeedbackRating::thumbsUp;
    QString content;
    bool operator==(const MessageFeedbackResponse &) const = default;
};

struct ModerationRequest {
    // The backend's moderation model, used unless the caller names another.
    static constexpr const char *defaultModel = "text-moderation-default";

    ModerationRequest(QString conversationId, QString messageId, QString input,
                      std::optional<QString> model = std::nullopt)
        : conversationId(std::move(conversationId))
        , messageId(std::move(messageId))
        , input(std::move(input))
        , model(model ? std::move(*model) : QString::fromLatin1(defaultModel)) {}

    QString conversationId;
    QString messageId;
    QString input;
    QString model;
};

struct ModerationResponse {
    bool flagged = false;
    bool blocked = false;
    QString moderationId;
    bool operator==(const ModerationResponse &) const = default;
};

struct SuggestionsRequest {
    QString messageId;
    QString model;
    qint64 numSuggestions = 0;
};

struct SuggestionsResponse {
    QList<QString> suggestions; // in the backend's order, however many it sent
    bool operator==(const SuggestionsResponse &) const = default;
};

API_DECLARE_JSON_ENCODER(MessageFeedbackRequest)
API_DECLARE_JSON_DECODER(MessageFeedbackResponse)
API_DECLARE_JSON_ENCODER(ModerationRequest)
API_DECLARE_JSON_DECODER(ModerationResponse)
API_DECLARE_JSON_ENCODER(SuggestionsRequest)
API_DECLARE_JSON_DECODER(SuggestionsResponse)

} // namespace API
