// The conversation endpoints of API: the list, one conversation, titles, hiding, and the streamed
// reply.
#include "API/APIStreaming.h"
#include "API/ConversationBodies.h"
#include "API/ConversationStreamBodies.h"
#include "API/TransportError.h"

namespace API {

// Not a coroutine itself: the query is built during the call, and the task made by get is handed
// straight back. For offset 40, limit 20 and order updated the query is
// offset=40&limit=20&order=updated&expand=true.
QCoro::Task<ConversationListResponse> API::conversationList(ConversationListRequest request,
                                                            std::stop_token stop) {
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("offset"), QString::number(request.offset));
    query.addQueryItem(QStringLiteral("limit"), QString::number(request.limit));
    // Sends the wire name from WireEnumTraits, "created" or "updated", not the enum's number.
    query.addQueryItem(QStringLiteral("order"), rawValue(request.order));
    query.addQueryItem(QStringLiteral("expand"), QStringLiteral("true"));
    return get<ConversationListResponse>(url({"conversations"}, query), true, std::move(stop));
}

// The id goes in as a PathComponent, which marks it apart from the fixed words of the path. The
// answer carries no id, so the caller must keep its own.
QCoro::Task<ConversationResponse> API::conversation(QString id, std::stop_token stop) {
    return get<ConversationResponse>(url({"conversation", PathComponent::id(std::move(id))}), true,
                                     std::move(stop));
}

// The two ids travel separately: the conversation's in the path after gen_title, the message's in
// the body.
QCoro::Task<GenerateTitleResponse> API::generateTitle(QString conversationId, QString messageId,
                                                      std::stop_token stop) {
    return post<GenerateTitleResponse>(
        GenerateTitleRequest{std::move(messageId)},
        url({"conversation", "gen_title", PathComponent::id(std::move(conversationId))}), true,
        std::move(stop));
}

// Shares method and path with deleteConversation; the body alone tells the backend whether to
// retitle or to hide.
QCoro::Task<UpdateConversationResponse> API::update(QString title, QString conversationId,
                                                    std::stop_token stop) {
    return patch<UpdateConversationResponse>(
        UpdateConversationTitleRequest{std::move(title)},
        url({"conversation", PathComponent::id(std::move(conversationId))}), true, std::move(stop));
}

// Deletes by hiding: it sends isVisible false as a patch to the conversation and issues no delete
// request.
QCoro::Task<UpdateConversationResponse> API::deleteConversation(QString conversationId,
                                                                std::stop_token stop) {
    return patch<UpdateConversationResponse>(
        UpdateConversationVisibilityRequest{false},
        url({"conversation", PathComponent::id(std::move(conversationId))}), true, std::move(stop));
}

// The same hiding body as for one conversation, but sent to the list's path with no id, so it is
// aimed at the whole list. Dropping the id by mistake in deleteConversation would come close to
// this call.
QCoro::Task<UpdateConversationResponse> API::clearConversations(std::stop_token stop) {
    return patch<UpdateConversationResponse>(UpdateConversationVisibilityRequest{false},
                                             url({"conversations"}), true, std::move(stop));
}

QCoro::Task<Platform::AsyncStream<ConversationStreamResponse>>
API::streamingConversation(ConversationStreamRequest request, std::stop_token stop) {
    // A cut body can look finished to the transport; only the missing closing line shows it.
    EventSource::Ending ending{std::make_exception_ptr(TransportError(TransportError::Kind::connectionLost))};
    // The path holds no conversation id, so whatever ties the reply to a conversation has to be in
    // the request. The ending goes along so that the stream has its error ready if the body stops
    // early.
    return stream<ConversationStreamResponse>(std::move(request), url({"conversation"}), std::move(stop),
                                              std::move(ending));
}

} // namespace API
