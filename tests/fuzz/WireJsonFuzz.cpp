// Every top-level body the client decodes from the backend and the identity service. The first byte
// picks the type, the rest is the body. Invariants: a value or DecodingError, nothing else; where the
// type also encodes, decoding its encoding gives the same value back.
#include "FuzzDecoding.h"
#include "FuzzSupport.h"

#include "API/AccountBodies.h"
#include "API/ConversationBodies.h"
#include "API/ConversationStreamBodies.h"
#include "API/MessageBodies.h"
#include "API/ModelsBodies.h"
#include "API/PluginBodies.h"
#include "API/UserBodies.h"
#include "Platform/Identity/IdentityCredentials.h"
#include "Platform/Json/JsonCoding.h"

#include <QJsonDocument>

namespace {

using Fuzz::decoded;

template <typename T>
void checkRoundTrip(const T &value) {
    const QByteArray encoded = API::apiEncoder.encode(value);
    FUZZ_CHECK(API::apiDecoder.decode<T>(encoded) == value);
}

void checkTokenAnswer(QByteArrayView body) {
    const QJsonDocument document = QJsonDocument::fromJson(body.toByteArray());
    if (!document.isObject())
        return;
    const QDateTime now(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC);
    const auto credentials = Platform::IdentityCredentials::fromTokenResponse(document.object(), now);
    if (!credentials)
        return;
    FUZZ_CHECK(!credentials->accessToken.isEmpty());
    FUZZ_CHECK(credentials->expiresAt.isValid());
    // What is stored is what was answered.
    const auto stored = Platform::IdentityCredentials::fromRecord(credentials->toRecord());
    FUZZ_CHECK(stored && stored->accessToken == credentials->accessToken &&
               stored->refreshToken == credentials->refreshToken &&
               stored->expiresAt == credentials->expiresAt);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const auto input = Fuzz::choiceAndBody(data, size);
    if (!input)
        return 0;
    const auto [choice, body] = *input;
    switch (choice % 9) {
    case 0:
        (void)decoded<API::ConversationResponse>(body);
        break;
    case 1:
        (void)decoded<API::ConversationListResponse>(body);
        break;
    case 2:
        if (const auto event = decoded<API::ConversationStreamResponse>(body); event && event->message)
            checkRoundTrip(*event->message);
        break;
    case 3:
        (void)decoded<API::ModelsResponse>(body);
        break;
    case 4:
        (void)decoded<API::PluginListResponse>(body);
        break;
    case 5:
        (void)decoded<API::UserResponse>(body);
        break;
    case 6:
        (void)decoded<API::AccountStatusResponse>(body);
        break;
    case 7:
        if (const auto moderation = decoded<API::ModerationResult>(body))
            checkRoundTrip(*moderation);
        (void)decoded<API::ModerationResponse>(body);
        break;
    case 8:
        checkTokenAnswer(body);
        break;
    }
    return 0;
}
