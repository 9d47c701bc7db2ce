#pragma once
// The body of a streamed reply and the value of each of its data lines.
#include "API/ConversationMessage.h"

namespace API {

enum class ConversationStreamRequestAction { next, variant, continue_ };

template <>
struct WireEnumTraits<ConversationStreamRequestAction> {
    using E = ConversationStreamRequestAction;
    static constexpr const char *typeName = "ConversationStreamRequestAction";
    static constexpr std::array<std::pair<E, std::u16string_view>, 3> cases{{
        {E::next, u"next"},
        {E::variant, u"variant"},
        {E::continue_, u"continue"},
    }};
    static constexpr std::optional<E> catchAll = std::nullopt;
};

// Encoded only. The conversation id, messages and plug-in ids are left out when absent.
struct ConversationStreamRequest {
    std::optional<QString> conversationId;
    ConversationStreamRequestAction action = ConversationStreamRequestAction::next;
    QString parentMessageId;
    std::optional<QList<ConversationMessage>> messages;
    QString model;
    std::optional<QList<QString>> pluginIds;
    bool historyAndTrainingDisabled = false;

    ConversationStreamRequest(std::optional<QString> conversationId, QString parentMessageId,
                              ConversationStreamRequestAction action,
                              std::optional<QList<ConversationMessage>> messages, QString model,
                              std::optional<QList<QString>> pluginIds, bool historyAndTrainingDisabled);
    // The same with a list of exactly this one message.
    ConversationStreamRequest(std::optional<QString> conversationId, QString parentMessageId,
                              ConversationStreamRequestAction action, ConversationMessage message,
                              QString model, std::optional<QList<QString>> pluginIds,
                              bool historyAndTrainingDisabled);

    bool operator==(const ConversationStreamRequest &) const = default;
};

// Decoded only. A line without "conversation_id" does not decode; a response without a message is a
// failed reply carrying the backend's error text.
struct ConversationStreamResponse {
    QString conversationId;
    std::optional<ConversationMessage> message;
    std::optional<QString> error;
    bool operator==(const ConversationStreamResponse &) const = default;
};

API_DECLARE_JSON_ENCODER(ConversationStreamRequest)
API_DECLARE_JSON_DECODER(ConversationStreamResponse)

} // namespace API
