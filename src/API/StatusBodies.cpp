/*
 * Decodes the two public status documents; the status is required and the rest is optional, so a
 * document with a status alone is enough.
 */
#include "API/StatusBodies.h"

namespace API {

ServerStatusResponse JsonCodec<ServerStatusResponse>::decode(const JsonDecoder &d) {
    const auto in = d.object();
    ServerStatusResponse response;
    response.status = in.required<ServerStatus>(u"status");
    response.message = in.optional<QString>(u"message");
    response.buttonUrl = in.optional<QUrl>(u"buttonUrl");
    response.buttonTitle = in.optional<QString>(u"buttonTitle");
    return response;
}

SunsetResponse JsonCodec<SunsetResponse>::decode(const JsonDecoder &d) {
    const auto in = d.object();
    SunsetResponse response;
    response.status = in.required<SunsetStatus>(u"status");
    // The wire's "deprecation_datetime" is asked for in camel case, and its ending differs from
    // the field's name.
    response.deprecationDate = in.optional<QDateTime>(u"deprecationDatetime");
    response.message = in.optional<QString>(u"message");
    response.buttonUrl = in.optional<QUrl>(u"buttonUrl");
    response.buttonTitle = in.optional<QString>(u"buttonTitle");
    return response;
}

} // namespace API
