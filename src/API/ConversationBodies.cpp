/*
 * Encodes the request bodies and decodes the response bodies of the conversation endpoints. Larger
 * responses decode from the outside in: a list reads its items, an item or a whole conversation
 * reads its mapping, and each node there reads its message through the codec of
 * ConversationMessage. Whether a field is read as required or optional here decides which bodies
 * are accepted, and it must agree with the std::optional members of the structs.
 */
#include "API/ConversationBodies.h"

#include "Platform/Json/JsonEncoder.h"

namespace API {

// The list endpoint builds its query items itself, so a field added here does not reach that query
// by itself.
QJsonValue JsonCodec<ConversationListRequest>::encode(const ConversationListRequest &value) {
    JsonObjectEncoder out;
    out.encode(u"offset", value.offset);
    out.encode(u"limit", value.limit);
    out.encode(u"order", value.order);
    return out.object();
}

ConversationResponseNode JsonCodec<ConversationResponseNode>::decode(const JsonDecoder &d) {
    const auto in = d.object();
    ConversationResponseNode node;
    node.id = in.required<QString>(u"id");
    // The root has no parent, so a missing one is not an error.
    node.parent = in.optional<QString>(u"parent");
    node.children = in.required<QList<QString>>(u"children");
    // A node may stand in the tree without a message; code that walks the mapping must test for
    // it.
    node.message = in.optional<ConversationMessage>(u"message");
    return node;
}

ConversationListResponseItem JsonCodec<ConversationListResponseItem>::decode(const JsonDecoder &d) {
    const auto in = d.object();
    ConversationListResponseItem item;
    item.id = in.required<QString>(u"id");
    item.title = in.required<QString>(u"title");
    // Optional in a list item, as are the mapping and the moderation results, while a whole
    // conversation must have all three.
    item.currentNode = in.optional<QString>(u"currentNode");
    // Read as a date into QDateTime; the same key in ConversationResponse is a plain number of
    // seconds.
    item.createTime = in.required<QDateTime>(u"createTime");
    item.updateTime = in.required<QDateTime>(u"updateTime");
    item.mapping = in.optional<QHash<QString, ConversationResponseNode>>(u"mapping");
    item.moderationResults = in.optional<QList<ModerationResult>>(u"moderationResults");
    item.pluginIds = in.optional<QList<QString>>(u"pluginIds");
    return item;
}

ConversationListResponse JsonCodec<ConversationListResponse>::decode(const JsonDecoder &d) {
    const auto in = d.object();
    // Braces evaluate left to right, so items are decoded before total, in the order of the
    // struct's members.
    return {in.required<QList<ConversationListResponseItem>>(u"items"), in.required<qint64>(u"total")};
}

ConversationResponse JsonCodec<ConversationResponse>::decode(const JsonDecoder &d) {
    const auto in = d.object();
    ConversationResponse conversation;
    conversation.title = in.optional<QString>(u"title");
    conversation.currentNode = in.required<QString>(u"currentNode");
    // Kept as a double, so a fraction of a second is not cut off.
    conversation.createTime = in.required<double>(u"createTime");
    conversation.updateTime = in.required<double>(u"updateTime");
    conversation.mapping = in.required<QHash<QString, ConversationResponseNode>>(u"mapping");
    conversation.moderationResults = in.required<QList<ModerationResult>>(u"moderationResults");
    conversation.pluginIds = in.optional<QList<QString>>(u"pluginIds");
    return conversation;
}

ConversationResponseContent JsonCodec<ConversationResponseContent>::decode(const JsonDecoder &d) {
    const auto in = d.object();
    // The type stays a plain string here, so a value outside ContentCase is kept as sent instead
    // of becoming unsupported.
    return {in.required<QString>(u"contentType"), in.required<QList<QString>>(u"parts")};
}

QJsonValue JsonCodec<GenerateTitleRequest>::encode(const GenerateTitleRequest &value) {
    JsonObjectEncoder out;
    out.encode(u"messageId", value.messageId);
    return out.object();
}

GenerateTitleResponse JsonCodec<GenerateTitleResponse>::decode(const JsonDecoder &d) {
    const auto in = d.object();
    // Neither field is required: a reply without a title still decodes, and the caller has to look
    // at title before using it.
    return {in.optional<QString>(u"title"), in.optional<QString>(u"message")};
}

QJsonValue JsonCodec<UpdateConversationTitleRequest>::encode(const UpdateConversationTitleRequest &value) {
    JsonObjectEncoder out;
    out.encode(u"title", value.title);
    return out.object();
}

QJsonValue
JsonCodec<UpdateConversationVisibilityRequest>::encode(const UpdateConversationVisibilityRequest &value) {
    JsonObjectEncoder out;
    out.encode(u"isVisible", value.isVisible);
    return out.object();
}

UpdateConversationResponse JsonCodec<UpdateConversationResponse>::decode(const JsonDecoder &d) {
    const auto in = d.object();
    // An absent success stays distinct from false here, though callers must treat both as failure.
    return {in.optional<bool>(u"success"), in.optional<QString>(u"detail")};
}

} // namespace API
