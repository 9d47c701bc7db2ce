#pragma once
// The moderation verdict on one message, kept in conversation bodies, in each conversation and in
// the cache files. Every field is required and always written.
#include "Platform/Json/JsonDecoder.h"

namespace API {

struct ModerationResult {
    QString messageId;
    bool flagged = false;
    bool blocked = false;
    bool operator==(const ModerationResult &) const = default;
};

API_DECLARE_JSON_CODEC(ModerationResult)

} // namespace API
