#pragma once
// Bodies of the conversation endpoints other than the streamed reply: the list, one whole
// conversation, title generation, retitling and hiding. Requests are encoded only, responses decoded
// only. The keys of "mapping" are node ids and are kept exactly as sent.
#include "API/ConversationMessage.h"
#include "API/ModerationResult.h"
#include "Platform/Json/LenientISO8601DateFormatter.h"

namespace API {

enum class ConversationListRequestSortOrder { created, updated };

template <>
struct WireEnumTraits<ConversationListRequestSortOrder> {
    using E = ConversationListRequestSortOrder;
    static constexpr const char *typeName = "ConversationListRequestSortOrder";
    static constexpr std::array<std::pair<E, std::u16string_view>, 2> cases{{
        {E::created, u"created"},
        {E::updated, u"updated"},
    }};
    static constexpr std::optional<E> catchAll = std::nullopt;
};

// One page of the list; sent as query items by the list endpoint.
struct ConversationListRequest {
    qint64 offset = 0;
    qint64 limit = 0;
    ConversationListRequestSortOrder order = ConversationListRequestSortOrder::updated;
    bool operator==(const ConversationListRequest &) const = default;
};

// One node of a conversation's message tree.
struct ConversationResponseNode {
    QString id;
    std::optional<QString> parent; // absent for the root
    QList<QString> children;       // in the backend's (branch) order
    std::optional<ConversationMessage> message;
    bool operator==(const ConversationResponseNode &) const = default;
};

// One conversation of the list; its times are date strings.
struct ConversationListResponseItem {
    QString id;
    QString title;
    std::optional<QString> currentNode;
    QDateTime createTime;
    QDateTime updateTime;
    std::optional<QHash<QString, ConversationResponseNode>> mapping;
    std::optional<QList<ModerationResult>> moderationResults;
    std::optional<QList<QString>> pluginIds;
    bool operator==(const ConversationListResponseItem &) const = default;
};

struct ConversationListResponse {
    QList<ConversationListResponseItem> items;
    qint64 total = 0;
    bool operator==(const ConversationListResponse &) const = default;
};

// One whole conversation; its times are seconds since 1970 as numbers. It carries no id: the caller
// knows it from the request.
struct ConversationResponse {
    std::optional<QString> title;
    QString currentNode;
    double createTime = 0;
    double updateTime = 0;
    QHash<QString, ConversationResponseNode> mapping;
    QList<ModerationResult> moderationResults; // may be empty, never missing
    std::optional<QList<QString>> pluginIds;
    bool operator==(const ConversationResponse &) const = default;
};

// A content in its plain shape; message contents travel as Content.
struct ConversationResponseContent {
    QString contentType;
    QList<QString> parts;
    bool operator==(const ConversationResponseContent &) const = default;
};

struct GenerateTitleRequest {
    QString messageId;
};

struct GenerateTitleResponse {
    std::optional<QString> title;
    std::optional<QString> message;
    bool operator==(const GenerateTitleResponse &) const = default;
};

struct UpdateConversationTitleRequest {
    QString title;
};

struct UpdateConversationVisibilityRequest {
    bool isVisible = false;
};

// Only a present true `success` is a success; false and absent are failures.
struct UpdateConversationResponse {
    std::optional<bool> success;
    std::optional<QString> detail;
    bool operator==(const UpdateConversationResponse &) const = default;
};

API_DECLARE_JSON_ENCODER(ConversationListRequest)
API_DECLARE_JSON_DECODER(ConversationResponseNode)
API_DECLARE_JSON_DECODER(ConversationListResponseItem)
API_DECLARE_JSON_DECODER(ConversationListResponse)
API_DECLARE_JSON_DECODER(ConversationResponse)
API_DECLARE_JSON_DECODER(ConversationResponseContent)
API_DECLARE_JSON_ENCODER(GenerateTitleRequest)
API_DECLARE_JSON_DECODER(GenerateTitleResponse)
API_DECLARE_JSON_ENCODER(UpdateConversationTitleRequest)
API_DECLARE_JSON_ENCODER(UpdateConversationVisibilityRequest)
API_DECLARE_JSON_DECODER(UpdateConversationResponse)

} // namespace API
