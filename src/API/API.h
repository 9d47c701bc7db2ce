#pragma once
// API: the one HTTP client of the backend. It resolves the base URL once (the staff override when it
// names the staging or the local backend, else the deployment's backend origin + "/backend-api"), sets the
// common headers and the bearer token, runs every request through one routine with its time-out,
// body limit and status handling, and publishes the last response for the unsupported-country
// observer. Endpoint operations build a URL with url() and call get, post or patch. Main thread; the
// client is a process-wide singleton that outlives every request it runs.
//
//     const auto page = co_await api.get<ConversationListResponse>(api.url({"conversations"}), true);
//     co_await api.patch<UpdateConversationResponse>(UpdateConversationTitleRequest{title},
//                                                     api.url({"conversation", PathComponent::id(id)}),
//                                                     true);
#include "API/APIError.h"
#include "API/APIResponse.h"
#include "API/RequestMakerType.h"
#include "API/StreamOpenerType.h"
#include "API/TokenProvider.h"
#include "Logging/Log.h"
#include "Platform/Async/AsyncStream.h"
#include "Platform/Async/Worker.h"
#include "Platform/Container/Container.h"
#include "Platform/Json/JsonCoding.h"
#include "Platform/Reactive/Published.h"

#include <QUrlQuery>

#include <initializer_list>
#include <memory>
#include <optional>

namespace EventSource {
struct Ending;
class EventSourceError;
} // namespace EventSource

namespace Platform {
class Clock;
struct DeploymentConfig;
} // namespace Platform

namespace API {

struct ClientOptions {
    // Longest wait for the next progress of a request, streamed replies included.
    std::chrono::milliseconds requestTimeout{60'000};
    // The same for a transcription upload: a long recording takes the backend a while.
    std::chrono::milliseconds transcriptionTimeout{300'000};
    // Bodies of the common routine beyond this fail with ResponseTooLargeError instead of filling memory.
    qint64 maxResponseBytes = 64 * 1024 * 1024;
    // Where the client logs; nullptr: the category "api". Tests pass a recorder.
    std::shared_ptr<Logging::LoggerProtocol> logger;
    // What the retry of me() waits on; nullptr: the system clock.
    std::shared_ptr<Platform::Clock> clock;

    // Where the client logs: logger, or the category "api".
    Logging::Log log() const;
};

struct ConversationListRequest;
struct ConversationListResponse;
struct ConversationResponse;
struct GenerateTitleResponse;
struct UpdateConversationResponse;
struct ConversationStreamRequest;
struct ConversationStreamResponse;
struct AccountStatusResponse;
struct ModelsResponse;
struct PluginListRequest;
struct PluginListResponse;
struct APIPlugin;
struct PluginUserSettings;
struct MessageFeedbackRequest;
struct MessageFeedbackResponse;
struct ModerationRequest;
struct ModerationResponse;
struct SuggestionsRequest;
struct SuggestionsResponse;
struct ServerStatusRequest;
struct ServerStatusResponse;
struct SunsetRequest;
struct SunsetResponse;
struct UserResponse;
struct SpeechToTextResponse;

// One piece of an endpoint path: fixed text as written ("conversation", "experimental/x"), or an id
// that becomes exactly one percent-encoded segment, so "../conversations", "?" or "#" in an id can
// never change the target.
struct PathComponent {
    PathComponent(const char *fixed)
        : text(QString::fromLatin1(fixed)) {}
    static PathComponent id(QString value) {
        PathComponent component("");
        component.text = std::move(value);
        component.isId = true;
        return component;
    }
    QString text;
    bool isId = false;
};

class API {
public:
    // customBaseURL: the staff override of the base URL (from the settings); used only when it names
    // the staging or the local backend (BackendBaseURLs), otherwise ignored with an error in the log.
    API(std::shared_ptr<RequestMakerType> requestMaker, std::shared_ptr<StreamOpenerType> streamOpener,
        std::shared_ptr<TokenProvider> auth, std::optional<QUrl> customBaseURL,
        const Platform::DeploymentConfig &deployment, QString deviceId, ClientOptions options = {});
    API(const API &) = delete;
    API &operator=(const API &) = delete;

    const QUrl &baseURL() const { return baseURL_; }
    // The deployment's backend origin, which the override never moves (the public status documents).
    const QUrl &backendOrigin() const { return backendOrigin_; }
    const QString &deviceId() const { return deviceId_; }
    const ClientOptions &options() const { return options_; }
    const std::shared_ptr<RequestMakerType> &requestMaker() const { return requestMaker_; }
    // Built once per process.
    static const QString &userAgent();

    // The last response of request(); absent until the first. Subscribers are served on the main thread.
    const Platform::Published<std::optional<APIResponse>> &lastAPIResponse() const {
        return lastAPIResponse_;
    }

    // baseURL with the components appended and the query set. Throws InvalidPathComponentError for an
    // empty, "." or ".." id.
    QUrl url(std::initializer_list<PathComponent> components, const QUrlQuery &query = {}) const;
    static QUrl appendingPath(QUrl base, std::initializer_list<PathComponent> components,
                              const QUrlQuery &query = {});

    template <typename Response>
    QCoro::Task<Response> get(QUrl url, bool authenticated, std::stop_token stop = {}) {
        QByteArray body =
            co_await request(std::move(url), "GET", std::nullopt, authenticated, std::move(stop));
        co_return co_await decode<Response>(std::move(body));
    }
    // The body is encoded before anything else happens; an EncodingError sends nothing.
    template <typename Response, typename Body>
    QCoro::Task<Response> post(Body body, QUrl url, bool authenticated, std::stop_token stop = {}) {
        co_return co_await send<Response>("POST", apiEncoder.encode(body), std::move(url), authenticated,
                                          std::move(stop));
    }
    template <typename Response, typename Body>
    QCoro::Task<Response> patch(Body body, QUrl url, bool authenticated, std::stop_token stop = {}) {
        co_return co_await send<Response>("PATCH", apiEncoder.encode(body), std::move(url), authenticated,
                                          std::move(stop));
    }

    // The core routine: sends, records the response, returns the body of a 2xx and throws APIError
    // for any other status or a response that is not HTTP. Transport, token and size failures reach
    // the caller unchanged and leave the record alone.
    QCoro::Task<QByteArray> request(QUrl url, QByteArray method, std::optional<QByteArray> body,
                                    bool authenticated, std::stop_token stop = {});

    // The common headers in their order: "Content-Type", "User-Agent", "TVK-Client-Type",
    // "TVK-Device-Id", then "Authorization" when authenticated (the token is awaited last; its
    // failure is thrown unchanged).
    QCoro::Task<HeaderList> headers(QByteArray contentType, bool authenticated);

    // Decodes a body with apiDecoder on a worker (a whole conversation is tens of milliseconds of
    // work); a failure is logged once ("Cannot decode object of type X.") and rethrown.
    template <typename T>
    QCoro::Task<T> decode(QByteArray body) const {
        return Platform::onWorker([body = std::move(body), log = log_] {
            try {
                return apiDecoder.decode<T>(body);
            } catch (const DecodingError &error) {
                logDecodingFailure(log, JsonCodec<T>::typeName, error);
                throw;
            }
        });
    }

    // Logging out: deletes the backend's user cookies for the base URL; others stay.
    void deleteUserCookies();

    // Conversations (ConversationEndpoints.cpp; bodies in ConversationBodies.h and
    // ConversationStreamBodies.h). Deleting and clearing hide conversations; nothing is deleted.
    QCoro::Task<ConversationListResponse> conversationList(ConversationListRequest request,
                                                           std::stop_token stop = {});
    QCoro::Task<ConversationResponse> conversation(QString id, std::stop_token stop = {});
    QCoro::Task<GenerateTitleResponse> generateTitle(QString conversationId, QString messageId,
                                                     std::stop_token stop = {});
    QCoro::Task<UpdateConversationResponse> update(QString title, QString conversationId,
                                                   std::stop_token stop = {});
    QCoro::Task<UpdateConversationResponse> deleteConversation(QString conversationId,
                                                               std::stop_token stop = {});
    QCoro::Task<UpdateConversationResponse> clearConversations(std::stop_token stop = {});
    // The backend closes every whole reply with "[DONE]": a body that ends without it was cut, and the
    // stream ends with TransportError connectionLost after the values delivered.
    QCoro::Task<Platform::AsyncStream<ConversationStreamResponse>>
    streamingConversation(ConversationStreamRequest request, std::stop_token stop = {});

    // The account (AccountEndpoints.cpp; bodies in AccountBodies.h, UserBodies.h). Export and deactivation
    // succeed on a 2xx whose body is any JSON value.
    QCoro::Task<AccountStatusResponse> accountStatus(std::stop_token stop = {});
    QCoro::Task<void> exportAccountData(std::stop_token stop = {});
    QCoro::Task<void> deleteAccount(std::stop_token stop = {});
    // me() tries once more, a second later, after a dropped connection.
    QCoro::Task<UserResponse> me(std::stop_token stop = {});

    // What the assistant offers (AssistantEndpoints.cpp; bodies in ModelsBodies.h, PluginBodies.h).
    // The plug-in calls always go to the deployment's backend, never to the staff override.
    QCoro::Task<ModelsResponse> models(bool historyAndTrainingDisabled, std::stop_token stop = {});
    QCoro::Task<PluginListResponse> pluginList(PluginListRequest request, std::stop_token stop = {});
    QCoro::Task<APIPlugin> updatePluginUserSettings(QString pluginID, PluginUserSettings userSettings,
                                                    std::stop_token stop = {});

    // About one message (MessageEndpoints.cpp; bodies in MessageBodies.h).
    QCoro::Task<MessageFeedbackResponse> feedback(MessageFeedbackRequest request, std::stop_token stop = {});
    QCoro::Task<ModerationResponse> moderation(ModerationRequest request, std::stop_token stop = {});
    QCoro::Task<SuggestionsResponse> generateSuggestions(QString conversationId, SuggestionsRequest request,
                                                         std::stop_token stop = {});

    // The public status documents (StatusEndpoints.cpp; bodies in StatusBodies.h): without a token,
    // on the deployment's backend origin whatever the override says.
    QCoro::Task<ServerStatusResponse> failwhaleCheck(ServerStatusRequest request, std::stop_token stop = {});
    QCoro::Task<SunsetResponse> sunsetCheck(SunsetRequest request, std::stop_token stop = {});

    // Transcription (TranscriptionEndpoint.cpp; body in Multipart.h): a multipart upload under its own
    // time-out, not recorded in lastAPIResponse.
    QCoro::Task<SpeechToTextResponse> speechToText(QByteArray recordingData, std::optional<QString> language,
                                                   std::stop_token stop = {});

private:
    // A streamed request with its values as they arrive (defined in APIStreaming.h, for the endpoint
    // files that stream).
    template <typename Value, typename Body>
    QCoro::Task<Platform::AsyncStream<Value>> stream(Body body, QUrl url, std::stop_token stop,
                                                     EventSource::Ending ending);
    // The POST of a streamed request with its headers; awaits the token.
    QCoro::Task<Request> streamRequest(QByteArray encoded, QUrl url);
    static APIError refusedStream(const EventSource::EventSourceError &error, const QUrl &url);
    // The deployment's backend origin with path (from "/"), then the components and the query: for
    // the endpoints the override must not move.
    QUrl backendURL(const char *path, std::initializer_list<PathComponent> components,
                    const QUrlQuery &query = {}) const;

    template <typename Response>
    QCoro::Task<Response> send(QByteArray method, QByteArray encoded, QUrl url, bool authenticated,
                               std::stop_token stop) {
        QByteArray body = co_await request(std::move(url), std::move(method), std::move(encoded),
                                           authenticated, std::move(stop));
        co_return co_await decode<Response>(std::move(body));
    }
    static void logDecodingFailure(const Logging::Log &log, const char *typeName, const DecodingError &error);

    Logging::Log log_;
    std::shared_ptr<RequestMakerType> requestMaker_;
    std::shared_ptr<StreamOpenerType> streamOpener_;
    std::shared_ptr<TokenProvider> auth_;
    QString deviceId_;
    ClientOptions options_;
    std::shared_ptr<Platform::Clock> clock_;
    QUrl backendOrigin_;
    QUrl baseURL_;
    Platform::Published<std::optional<APIResponse>> lastAPIResponse_;
};

// The container's key of the one client of the process (a singleton, registered by registerAPI in
// APIRegistration.h).
inline constexpr Platform::Key<API> apiKey{"api"};

} // namespace API
