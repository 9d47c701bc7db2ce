#pragma once
// A body decoded as the client decodes the backend's: its value, or nothing for the one failure a
// reader of outside bodies may give (DecodingError). Anything else escapes and fails the target.
#include "Platform/Json/JsonCoding.h"

#include <QByteArrayView>

#include <optional>

namespace Fuzz {

template <typename T>
std::optional<T> decoded(QByteArrayView body) {
    try {
        return API::apiDecoder.decode<T>(body);
    } catch (const API::DecodingError &) {
        return std::nullopt;
    }
}

} // namespace Fuzz
