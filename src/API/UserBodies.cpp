/*
 * Decodes a user document, where the picture alone may be absent and created stays a plain
 * integer, not converted to a date.
 */
#include "API/UserBodies.h"

namespace API {

UserResponse JsonCodec<UserResponse>::decode(const JsonDecoder &d) {
    const auto in = d.object();
    UserResponse user;
    user.id = in.required<QString>(u"id");
    user.email = in.required<QString>(u"email");
    user.name = in.required<QString>(u"name");
    user.picture = in.optional<QString>(u"picture");
    user.created = in.required<qint64>(u"created");
    return user;
}

} // namespace API
