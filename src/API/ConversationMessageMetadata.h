#pragma once
// What the backend says about a message beyond its content, as far as this client reads it: the
// result of a code execution, citations and cited sources, the model, why the reply finished and the
// invoked plug-in. Every other key of the backend's metadata is dropped. Every field is optional, so
// an empty object is valid metadata; an absent field is left out when written.
#include "Platform/Json/WireEnum.h"

namespace API {

enum class ConversationMessageMetadataAggregateResultStatus {
    success,
    running,
    cancelled,
    failedWithInKernelException,
    failedWithSystemException,
};

template <>
struct WireEnumTraits<ConversationMessageMetadataAggregateResultStatus> {
    using E = ConversationMessageMetadataAggregateResultStatus;
    static constexpr const char *typeName = "ConversationMessageMetadataAggregateResultStatus";
    static constexpr std::array<std::pair<E, std::u16string_view>, 5> cases{{
        {E::success, u"success"},
        {E::running, u"running"},
        {E::cancelled, u"cancelled"},
        {E::failedWithInKernelException, u"failed_with_in_kernel_exception"},
        {E::failedWithSystemException, u"failed_with_system_exception"},
    }};
    static constexpr std::optional<E> catchAll = std::nullopt;
};

// Why a reply ended. Decoding never fails on a type this client does not know: it becomes `unknown`
// (and is written back as "unknown").
enum class ConversationMessageMetadataFinishDetailsType { maxTokens, interrupted, unknown, stop };

template <>
struct WireEnumTraits<ConversationMessageMetadataFinishDetailsType> {
    using E = ConversationMessageMetadataFinishDetailsType;
    static constexpr const char *typeName = "ConversationMessageMetadataFinishDetailsType";
    static constexpr std::array<std::pair<E, std::u16string_view>, 4> cases{{
        {E::maxTokens, u"max_tokens"},
        {E::interrupted, u"interrupted"},
        {E::unknown, u"unknown"},
        {E::stop, u"stop"},
    }};
    static constexpr std::optional<E> catchAll = E::unknown;
};

struct ConversationMessageMetadataAggregateResult {
    ConversationMessageMetadataAggregateResultStatus status =
        ConversationMessageMetadataAggregateResultStatus::success;
    std::optional<QString> finalExpressionOutput;
    bool operator==(const ConversationMessageMetadataAggregateResult &) const = default;
};

struct ConversationMessageMetadataCitationMetadata {
    QString title;
    QString url; // as sent, not parsed
    QString text;
    std::optional<QString> pubDate; // as sent, not parsed
    bool operator==(const ConversationMessageMetadataCitationMetadata &) const = default;
};

// A cited span of the message's text, kept exactly as received (in any order, negative included);
// the conversation model clamps it to the text.
struct ConversationMessageMetadataCitation {
    qint64 startIx = 0;
    qint64 endIx = 0;
    std::optional<ConversationMessageMetadataCitationMetadata> metadata;
    std::optional<QString> invalidReason;
    bool operator==(const ConversationMessageMetadataCitation &) const = default;
};

struct ConversationMessageMetadataCiteMetadata {
    std::optional<QList<ConversationMessageMetadataCitationMetadata>> metadataList;
    bool operator==(const ConversationMessageMetadataCiteMetadata &) const = default;
};

struct ConversationMessageMetadataFinishDetails {
    std::optional<ConversationMessageMetadataFinishDetailsType> type;
    bool operator==(const ConversationMessageMetadataFinishDetails &) const = default;
};

struct ConversationMessageMetadataInvokedPlugin {
    QString namespace_; // JSON "namespace"
    bool operator==(const ConversationMessageMetadataInvokedPlugin &) const = default;
};

struct ConversationMessageMetadata {
    std::optional<ConversationMessageMetadataAggregateResult> aggregateResult;
    std::optional<QList<ConversationMessageMetadataCitation>> citations;
    // JSON "_cite_metadata", leading underscore included; "cite_metadata" is not read.
    std::optional<ConversationMessageMetadataCiteMetadata> citeMetadata;
    std::optional<QString> modelSlug;
    std::optional<ConversationMessageMetadataFinishDetails> finishDetails;
    std::optional<ConversationMessageMetadataInvokedPlugin> invokedPlugin;
    bool operator==(const ConversationMessageMetadata &) const = default;
};

API_DECLARE_JSON_CODEC(ConversationMessageMetadataAggregateResult)
API_DECLARE_JSON_CODEC(ConversationMessageMetadataCitationMetadata)
API_DECLARE_JSON_CODEC(ConversationMessageMetadataCitation)
API_DECLARE_JSON_CODEC(ConversationMessageMetadataCiteMetadata)
API_DECLARE_JSON_CODEC(ConversationMessageMetadataFinishDetails)
API_DECLARE_JSON_CODEC(ConversationMessageMetadataInvokedPlugin)
API_DECLARE_JSON_CODEC(ConversationMessageMetadata)

} // namespace API
