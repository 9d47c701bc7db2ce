#pragma once
// The shared coders of every backend body and of the conversation cache's files: apiDecoder reads
// bytes into a value of a type that has a JsonCodec, apiEncoder writes one as pretty-printed
// snake_case JSON. Both keep no state, so concurrent requests, streams and cache writes use them
// freely.
//
//     const auto page = apiDecoder.decode<ConversationListResponse>(body);
//     const QByteArray body = apiEncoder.encode(GenerateTitleRequest{messageId});
#include "Platform/Json/JsonDecoder.h"
#include "Platform/Json/JsonDocument.h"
#include "Platform/Json/JsonEncoder.h"

namespace API {

struct APIDecoder {
    // Throws DecodingError: not JSON, or not a value of T. The bytes are read during the call only.
    // growing: the caller's own, for the values of one stream; readableAfter: the bytes after body
    // that may be read (both as JsonDocument::read takes them).
    template <typename T>
    T decode(QByteArrayView body, GrowingDocument *growing = nullptr, qsizetype readableAfter = 0) const {
        std::optional<T> value;
        JsonDocument::read(
            body, [&value](const JsonDecoder &root) { value.emplace(JsonCodec<T>::decode(root)); }, growing,
            readableAfter);
        return std::move(*value);
    }
};

struct APIEncoder {
    // Throws EncodingError for a value JSON cannot hold.
    template <typename T>
    QByteArray encode(const T &value) const {
        return JsonDocument::serialize(JsonCodec<T>::encode(value), true);
    }
};

inline constexpr APIDecoder apiDecoder;
inline constexpr APIEncoder apiEncoder;

} // namespace API
