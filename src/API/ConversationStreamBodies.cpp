/*
 * Turns the body of a streamed reply into JSON and each of the reply's data lines back into a
 * value. The two directions are separate: a request is built through one of two constructors and
 * then encoded, while a response is filled field by field from the decoder. Absent optionals stay
 * distinct from empty values both ways.
 */
#include "API/ConversationStreamBodies.h"

#include "Platform/Json/JsonEncoder.h"

namespace API {

// In the initialiser list the bare names inside std::move are the parameters, not the members they
// shadow. The order follows the member declarations, which put the action before the parent id,
// unlike the parameter list.
ConversationStreamRequest::ConversationStreamRequest(std::optional<QString> conversationId,
                                                     QString parentMessageId,
                                                     ConversationStreamRequestAction action,
                                                     std::optional<QList<ConversationMessage>> messages,
                                                     QString model, std::optional<QList<QString>> pluginIds,
                                                     bool historyAndTrainingDisabled)
    : conversationId(std::move(conversationId))
    , action(action)
    , parentMessageId(std::move(parentMessageId))
    , messages(std::move(messages))
    , model(std::move(model))
    , pluginIds(std::move(pluginIds))
    , historyAndTrainingDisabled(historyAndTrainingDisabled) {}

// Delegates with a one-element list, so a request built this way always has messages present,
// unlike one given std::nullopt for the list.
ConversationStreamRequest::ConversationStreamRequest(std::optional<QString> conversationId,
                                                     QString parentMessageId,
                                                     ConversationStreamRequestAction action,
                                                     ConversationMessage message, QString model,
                                                     std::optional<QList<QString>> pluginIds,
                                                     bool historyAndTrainingDisabled)
    : ConversationStreamRequest(std::move(conversationId), std::move(parentMessageId), action,
                                QList<ConversationMessage>{std::move(message)}, std::move(model),
                                std::move(pluginIds), historyAndTrainingDisabled) {}

QJsonValue JsonCodec<ConversationStreamRequest>::encode(const ConversationStreamRequest &value) {
    JsonObjectEncoder out;
    out.encodeIfPresent(u"conversationId", value.conversationId);
    out.encode(u"action", value.action);
    out.encode(u"parentMessageId", value.parentMessageId);
    out.encodeIfPresent(u"messages", value.messages);
    out.encode(u"model", value.model);
    out.encodeIfPresent(u"pluginIds", value.pluginIds);
    out.encode(u"historyAndTrainingDisabled", value.historyAndTrainingDisabled);
    return out.object();
}

ConversationStreamResponse JsonCodec<ConversationStreamResponse>::decode(const JsonDecoder &d) {
    const auto in = d.object();
    ConversationStreamResponse value;
    value.conversationId = in.required<QString>(u"conversationId");
    // Message and error are read independently, and nothing here requires exactly one of them. A
    // line with both or neither still decodes, so the caller has to tell the cases apart.
    value.message = in.optional<ConversationMessage>(u"message");
    value.error = in.optional<QString>(u"error");
    return value;
}

} // namespace API
