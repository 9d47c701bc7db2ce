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
    // Throws DecodingError: not JSON, or not a value of T.
    template <typename T>
    T decode(const QByteArray &body) const {
        return JsonCodec<T>::decode(JsonDecoder(JsonDocument::parse(body)));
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
