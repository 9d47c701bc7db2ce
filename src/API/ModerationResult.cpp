/*
 * Reads and writes a moderation verdict under the same three keys in both directions.
 */
#include "API/ModerationResult.h"

#include "Platform/Json/JsonEncoder.h"

namespace API {

ModerationResult JsonCodec<ModerationResult>::decode(const JsonDecoder &d) {
    const auto in = d.object();
    ModerationResult value;
    value.messageId = in.required<QString>(u"messageId");
    // Required, although the struct defaults to false: an incomplete verdict must not read as one
    // that flagged nothing.
    value.flagged = in.required<bool>(u"flagged");
    value.blocked = in.required<bool>(u"blocked");
    return value;
}

QJsonValue JsonCodec<ModerationResult>::encode(const ModerationResult &value) {
    JsonObjectEncoder out;
    out.encode(u"messageId", value.messageId);
    out.encode(u"flagged", value.flagged);
    out.encode(u"blocked", value.blocked);
    return out.object();
}

} // namespace API
