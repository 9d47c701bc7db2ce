/*
 * Translates a message's optional metadata, and the small records nested in it, between JSON and
 * their structs. The codec of ConversationMessageMetadata at the end is the entry point; it passes
 * each nested record to the codec defined above it, and citations lead one level further to their
 * own metadata. Each record has a decode and an encode that must agree on keys and on which fields
 * may be absent. An absent field stays absent through a round trip rather than turning into an
 * empty value.
 */
#include "API/ConversationMessageMetadata.h"

#include "Platform/Json/JsonEncoder.h"

namespace API {

using AggregateResultStatus = ConversationMessageMetadataAggregateResultStatus;
using FinishDetailsType = ConversationMessageMetadataFinishDetailsType;

ConversationMessageMetadataAggregateResult
JsonCodec<ConversationMessageMetadataAggregateResult>::decode(const JsonDecoder &d) {
    const auto in = d.object();
    // The status must be there, while the final output may be missing; the order of the values is
    // that of the struct's members.
    return {in.required<AggregateResultStatus>(u"status"), in.optional<QString>(u"finalExpressionOutput")};
}

QJsonValue JsonCodec<ConversationMessageMetadataAggregateResult>::encode(
    const ConversationMessageMetadataAggregateResult &value) {
    JsonObjectEncoder out;
    out.encode(u"status", value.status);
    out.encodeIfPresent(u"finalExpressionOutput", value.finalExpressionOutput);
    return out.object();
}

// Used in two places: as the metadata of a single citation and as the element of the list in
// ConversationMessageMetadataCiteMetadata. A change to its required fields affects both.
ConversationMessageMetadataCitationMetadata
JsonCodec<ConversationMessageMetadataCitationMetadata>::decode(const JsonDecoder &d) {
    const auto in = d.object();
    ConversationMessageMetadataCitationMetadata value;
    value.title = in.required<QString>(u"title");
    value.url = in.required<QString>(u"url");
    value.text = in.required<QString>(u"text");
    // Kept as the text that was sent and not parsed as a date, so an unusual format does not fail
    // the record and is written back unchanged.
    value.pubDate = in.optional<QString>(u"pubDate");
    return value;
}

QJsonValue JsonCodec<ConversationMessageMetadataCitationMetadata>::encode(
    const ConversationMessageMetadataCitationMetadata &value) {
    JsonObjectEncoder out;
    out.encode(u"title", value.title);
    out.encode(u"url", value.url);
    out.encode(u"text", value.text);
    out.encodeIfPresent(u"pubDate", value.pubDate);
    return out.object();
}

ConversationMessageMetadataCitation
JsonCodec<ConversationMessageMetadataCitation>::decode(const JsonDecoder &d) {
    const auto in = d.object();
    ConversationMessageMetadataCitation value;
    // Both indexes are taken as sent; their order and range are not checked at this point.
    value.startIx = in.required<qint64>(u"startIx");
    value.endIx = in.required<qint64>(u"endIx");
    // Metadata and invalidReason are read independently, so a citation may have either, both or
    // neither.
    value.metadata = in.optional<ConversationMessageMetadataCitationMetadata>(u"metadata");
    value.invalidReason = in.optional<QString>(u"invalidReason");
    return value;
}

QJsonValue
JsonCodec<ConversationMessageMetadataCitation>::encode(const ConversationMessageMetadataCitation &value) {
    JsonObjectEncoder out;
    out.encode(u"startIx", value.startIx);
    out.encode(u"endIx", value.endIx);
    out.encodeIfPresent(u"metadata", value.metadata);
    out.encodeIfPresent(u"invalidReason", value.invalidReason);
    return out.object();
}

ConversationMessageMetadataCiteMetadata
JsonCodec<ConversationMessageMetadataCiteMetadata>::decode(const JsonDecoder &d) {
    // An absent list and an empty one are different values: the first leaves the optional empty,
    // the second gives it a list with no elements.
    return {d.object().optional<QList<ConversationMessageMetadataCitationMetadata>>(u"metadataList")};
}

QJsonValue JsonCodec<ConversationMessageMetadataCiteMetadata>::encode(
    const ConversationMessageMetadataCiteMetadata &value) {
    JsonObjectEncoder out;
    // Tests whether the optional holds a list, not whether that list has elements.
    out.encodeIfPresent(u"metadataList", value.metadataList);
    return out.object();
}

ConversationMessageMetadataFinishDetails
JsonCodec<ConversationMessageMetadataFinishDetails>::decode(const JsonDecoder &d) {
    // Finish details may come without a type, so a present record does not promise one; readers
    // must test both optionals.
    return {d.object().optional<FinishDetailsType>(u"type")};
}

QJsonValue JsonCodec<ConversationMessageMetadataFinishDetails>::encode(
    const ConversationMessageMetadataFinishDetails &value) {
    JsonObjectEncoder out;
    out.encodeIfPresent(u"type", value.type);
    return out.object();
}

ConversationMessageMetadataInvokedPlugin
JsonCodec<ConversationMessageMetadataInvokedPlugin>::decode(const JsonDecoder &d) {
    // The key is the plain word "namespace"; the member has a trailing underscore because the word
    // is reserved in C++.
    return {d.object().required<QString>(u"namespace")};
}

QJsonValue JsonCodec<ConversationMessageMetadataInvokedPlugin>::encode(
    const ConversationMessageMetadataInvokedPlugin &value) {
    JsonObjectEncoder out;
    out.encode(u"namespace", value.namespace_);
    return out.object();
}

// All six fields are optional, so an empty object decodes to metadata with nothing set. That
// differs from a message with no metadata at all, where the optional in ConversationMessage is
// empty.
ConversationMessageMetadata JsonCodec<ConversationMessageMetadata>::decode(const JsonDecoder &d) {
    const auto in = d.object();
    ConversationMessageMetadata value;
    value.aggregateResult = in.optional<ConversationMessageMetadataAggregateResult>(u"aggregateResult");
    value.citations = in.optional<QList<ConversationMessageMetadataCitation>>(u"citations");
    // The leading underscore belongs to the key, though the member has none; encode must spell it
    // the same way, or the value would be lost on the next read.
    value.citeMetadata = in.optional<ConversationMessageMetadataCiteMetadata>(u"_citeMetadata");
    value.modelSlug = in.optional<QString>(u"modelSlug");
    value.finishDetails = in.optional<ConversationMessageMetadataFinishDetails>(u"finishDetails");
    // The plugin record as a whole may be missing, but once it is there its codec requires the
    // namespace.
    value.invokedPlugin = in.optional<ConversationMessageMetadataInvokedPlugin>(u"invokedPlugin");
    return value;
}

QJsonValue JsonCodec<ConversationMessageMetadata>::encode(const ConversationMessageMetadata &value) {
    JsonObjectEncoder out;
    // Fields that are not set leave no key behind, so metadata with just a model slug is written
    // as an object with one key.
    out.encodeIfPresent(u"aggregateResult", value.aggregateResult);
    out.encodeIfPresent(u"citations", value.citations);
    out.encodeIfPresent(u"_citeMetadata", value.citeMetadata);
    out.encodeIfPresent(u"modelSlug", value.modelSlug);
    out.encodeIfPresent(u"finishDetails", value.finishDetails);
    out.encodeIfPresent(u"invokedPlugin", value.invokedPlugin);
    return out.object();
}

} // namespace API
