/*
 * Carries a message between JSON and ConversationMessage, and derives its plain text and creation
 * time. The message codec hands each nested part to that part's own codec, content and metadata
 * included, and the same pair serves backend replies and the cache files. Encoding must therefore
 * use the keys that decoding reads, or a cached message would lose fields when loaded again.
 */
#include "API/ConversationMessage.h"

#include "Platform/Json/JsonEncoder.h"

#include <cmath>

namespace API {

ConversationMessageRecipient ConversationMessageRecipient::fromString(QString id) {
    // Looked up before the id is moved from; braces evaluate left to right, so a lookup inside
    // them would see the string after the move.
    const auto type = fromRawValue<ConversationMessageRecipientType>(id);
    return {std::move(id), type.value_or(ConversationMessageRecipientType::unsupported)};
}

QString ConversationMessage::text() const {
    switch (content.kind()) {
    case Content::Kind::text:
        // Nothing is put between parts: "Hel" and "lo" give "Hello".
        return content.text()->parts().join(QString());
    case Content::Kind::executionOutput:
        return content.executionOutput()->text();
    case Content::Kind::code:
        return content.code()->text();
    case Content::Kind::systemError:
        return QStringLiteral("System error");
    case Content::Kind::unsupported:
        break;
    }
    return QStringLiteral("Unsupported content");
}

// Without a create time two calls can give different results, so a caller that sorts or compares
// should read it once.
QDateTime ConversationMessage::creationDate() const {
    if (!createTime)
        return QDateTime::currentDateTimeUtc();
    // Seconds become whole milliseconds by rounding: 1700000000.123 gives 1700000000123. Cutting
    // off instead could lose a millisecond when the product lands just below the whole number.
    return QDateTime::fromMSecsSinceEpoch(std::llround(*createTime * 1000.0), Qt::UTC);
}

QString ConversationMessage::debugDescription() const {
    // The two-argument arg fills both places in one pass, so a "%1" or "%2" inside the message
    // text stays as it is.
    return QStringLiteral("ConversationMessage: [%1] %2").arg(rawValue(author.role), text());
}

ConversationMessageAuthor JsonCodec<ConversationMessageAuthor>::decode(const JsonDecoder &d) {
    return {d.object().required<ConversationMessageAuthorRole>(u"role")};
}

QJsonValue JsonCodec<ConversationMessageAuthor>::encode(const ConversationMessageAuthor &value) {
    JsonObjectEncoder out;
    out.encode(u"role", value.role);
    return out.object();
}

ConversationMessageUser JsonCodec<ConversationMessageUser>::decode(const JsonDecoder &d) {
    return {d.object().required<QString>(u"name")};
}

QJsonValue JsonCodec<ConversationMessageUser>::encode(const ConversationMessageUser &value) {
    JsonObjectEncoder out;
    out.encode(u"name", value.name);
    return out.object();
}

ConversationMessageRecipient JsonCodec<ConversationMessageRecipient>::decode(const JsonDecoder &d) {
    // Reads a bare string, not an object, and cannot fail on an unknown name: that gives type
    // unsupported with the id kept.
    return ConversationMessageRecipient::fromString(d.string());
}

QJsonValue JsonCodec<ConversationMessageRecipient>::encode(const ConversationMessageRecipient &value) {
    // The type is left out because fromString derives it from the id again; this also keeps
    // unknown recipients intact.
    return value.id;
}

ConversationMessage JsonCodec<ConversationMessage>::decode(const JsonDecoder &d) {
    const auto in = d.object();
    // Built whole, fields in order: a message made first and filled in would make its default
    // content (a list of one empty part) only to drop it.
    return {
        .id = in.required<QString>(u"id"),
        .author = in.required<ConversationMessageAuthor>(u"author"),
        .user = in.optional<ConversationMessageUser>(u"user"),
        .content = in.required<Content>(u"content"),
        .createTime = in.optional<double>(u"createTime"),
        .endTurn = in.optional<bool>(u"endTurn"),
        .metadata = in.optional<ConversationMessageMetadata>(u"metadata"),
        .recipient = in.optional<ConversationMessageRecipient>(u"recipient"),
    };
}

QJsonValue JsonCodec<ConversationMessage>::encode(const ConversationMessage &value) {
    JsonObjectEncoder out;
    out.encode(u"id", value.id);
    // Required fields use encode and optional ones encodeIfPresent, matching required and optional
    // in decode.
    out.encode(u"author", value.author);
    out.encodeIfPresent(u"user", value.user);
    out.encode(u"content", value.content);
    out.encodeIfPresent(u"createTime", value.createTime);
    out.encodeIfPresent(u"endTurn", value.endTurn);
    out.encodeIfPresent(u"metadata", value.metadata);
    out.encodeIfPresent(u"recipient", value.recipient);
    return out.object();
}

} // namespace API
