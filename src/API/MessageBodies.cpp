/*
 * Converts the bodies exchanged about a single message between structs and JSON. Encoders copy
 * each field under its key and drop absent optionals; decoders demand every field of a response,
 * so a partial answer fails instead of yielding default values.
 */
#include "API/MessageBodies.h"

#include "Platform/Json/JsonEncoder.h"

namespace API {

QJsonValue JsonCodec<MessageFeedbackRequest>::encode(const MessageFeedbackRequest &value) {
    JsonObjectEncoder out;
    out.encode(u"conversationId", value.conversationId);
    out.encode(u"messageId", value.messageId);
    out.encode(u"rating", value.rating);
    // An absent list drops the key, while a present but empty one is still written, so the two
    // look different to the backend.
    out.encodeIfPresent(u"tags", value.tags);
    out.encodeIfPresent(u"text", value.text);
    return out.object();
}

MessageFeedbackResponse JsonCodec<MessageFeedbackResponse>::decode(const JsonDecoder &d) {
    const auto in = d.object();
    MessageFeedbackResponse response;
    response.conversationId = in.required<QString>(u"conversationId");
    response.id = in.required<QString>(u"id");
    response.userId = in.required<QString>(u"userId");
    // The rating enum has no catch-all, so only "thumbsUp" and "thumbsDown" decode.
    response.rating = in.required<MessageFeedbackRating>(u"rating");
    response.content = in.required<QString>(u"content");
    return response;
}

QJsonValue JsonCodec<ModerationRequest>::encode(const ModerationRequest &value) {
    JsonObjectEncoder out;
    out.encode(u"conversationId", value.conversationId);
    out.encode(u"messageId", value.messageId);
    out.encode(u"input", value.input);
    // Always written: the request's constructor has already put the default model's name here if
    // the caller gave none.
    out.encode(u"model", value.model);
    return out.object();
}

ModerationResponse JsonCodec<ModerationResponse>::decode(const JsonDecoder &d) {
    const auto in = d.object();
    ModerationResponse response;
    response.flagged = in.required<bool>(u"flagged");
    response.blocked = in.required<bool>(u"blocked");
    response.moderationId = in.required<QString>(u"moderationId");
    return response;
}

QJsonValue JsonCodec<SuggestionsRequest>::encode(const SuggestionsRequest &value) {
    JsonObjectEncoder out;
    out.encode(u"messageId", value.messageId);
    out.encode(u"model", value.model);
    // Written as held, with no range check; a request whose count was never set sends 0.
    out.encode(u"numSuggestions", value.numSuggestions);
    return out.object();
}

SuggestionsResponse JsonCodec<SuggestionsResponse>::decode(const JsonDecoder &d) {
    const auto in = d.object();
    // An empty list is a valid answer, but a missing key is not.
    return {in.required<QList<QString>>(u"suggestions")};
}

} // namespace API
