// The backend's answers that the wire_json target leaves out: transcription, the two status
// documents, title, rename/delete/clear, suggestions, feedback, the plug-in of an install, and error
// bodies (the geo-IP refusal and the failure a refused reply shows). The first byte picks the answer,
// the rest is the body. Invariants: a value or DecodingError, nothing else; a member the client does
// not know changes nothing; an error body, however long, leaves a bounded reason and log line.
#include "FuzzDecoding.h"
#include "FuzzSupport.h"

#include "API/APIError.h"
#include "API/APIResponse.h"
#include "API/ConversationBodies.h"
#include "API/MessageBodies.h"
#include "API/Multipart.h"
#include "API/PluginBodies.h"
#include "API/StatusBodies.h"
#include "Platform/Json/JsonCoding.h"
#include "Tarvik/StreamFailure.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

using Fuzz::decoded;

// Decodes body, and again with a member of no meaning added: both fail or both give one value.
template <typename T>
void checkDecoding(QByteArrayView body) {
    const std::optional<T> value = decoded<T>(body);
    QJsonParseError error{};
    QJsonObject object = QJsonDocument::fromJson(body.toByteArray(), &error).object();
    if (error.error != QJsonParseError::NoError || object.isEmpty())
        return;
    object.insert(QStringLiteral("zz_not_a_member"), QJsonObject{{QStringLiteral("x"), 1}});
    FUZZ_CHECK(decoded<T>(QJsonDocument(object).toJson(QJsonDocument::Compact)) == value);
}

// A refused reply's failure (the first byte picks its status): never throws, and the reason and log line stay
// short however long the body is (they go into uploaded records), while the text shown is the body's own.
void checkRefusal(QByteArrayView input) {
    if (input.isEmpty())
        return;
    const int status = 400 + uint8_t(input[0]) % 200;
    const QByteArrayView body = input.sliced(1);
    const auto error = std::make_exception_ptr(API::APIError::codeError(
        status, body.toByteArray(), QStringLiteral("request-1"), QUrl(QStringLiteral("https://b.test/c"))));
    const Tarvik::StreamFailure failure = Tarvik::StreamFailure::read(error, false);
    FUZZ_CHECK(failure.shown.has_value());
    FUZZ_CHECK(!failure.reason || failure.reason->size() <= 201);
    FUZZ_CHECK(failure.logMessage.size() <= 1000);
    if (failure.shown->text())
        FUZZ_CHECK(failure.shown->text()->size() <= body.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const auto input = Fuzz::choiceAndBody(data, size);
    if (!input)
        return 0;
    const auto [choice, body] = *input;
    switch (choice % 10) {
    case 0:
        checkDecoding<API::SpeechToTextResponse>(body);
        break;
    case 1:
        checkDecoding<API::ServerStatusResponse>(body);
        break;
    case 2:
        checkDecoding<API::SunsetResponse>(body);
        break;
    case 3:
        checkDecoding<API::GenerateTitleResponse>(body);
        break;
    case 4:
        checkDecoding<API::UpdateConversationResponse>(body);
        break;
    case 5:
        checkDecoding<API::SuggestionsResponse>(body);
        break;
    case 6:
        checkDecoding<API::MessageFeedbackResponse>(body);
        break;
    case 7:
        checkDecoding<API::APIPlugin>(body);
        break;
    case 8:
        // Any body but the edge network's refusal document is an ordinary 403.
        if (const auto detail = API::APIResponse::classifyErrorBody(403, body.toByteArray()))
            FUZZ_CHECK(decoded<API::CloudFlareGeoIpError>(body).has_value());
        FUZZ_CHECK(!API::APIResponse::classifyErrorBody(404, body.toByteArray()));
        break;
    case 9:
        checkRefusal(body);
        break;
    }
    return 0;
}
