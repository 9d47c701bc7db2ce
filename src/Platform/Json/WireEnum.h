#pragma once
// Enumerations of the wire carry one raw string per case, compared exactly (case and underscores
// matter). Each enumeration describes itself with a WireEnumTraits specialisation:
//     static constexpr const char *typeName;
//     static constexpr std::array<std::pair<E, std::u16string_view>, N> cases;
//     static constexpr std::optional<E> catchAll;   // `unknown` / `unsupported`, or nullopt
// Decoding an unlisted string gives the catch-all case when there is one and fails the body with
// dataCorrupted when there is none; fromRawValue is strict either way (the raw-value initialiser).
#include "Platform/Json/JsonDecoder.h"

#include <array>
#include <optional>
#include <string_view>

namespace API {

template <typename E>
struct WireEnumTraits;

template <typename E>
concept WireEnum = requires {
    WireEnumTraits<E>::cases;
};

template <WireEnum E>
QString rawValue(E value) {
    for (const auto &[item, raw] : WireEnumTraits<E>::cases) {
        if (item == value)
            return QString::fromUtf16(raw.data(), qsizetype(raw.size()));
    }
    return {};
}

template <WireEnum E>
std::optional<E> fromRawValue(QAnyStringView text) {
    for (const auto &[item, raw] : WireEnumTraits<E>::cases) {
        if (QAnyStringView::equal(text, QStringView(raw.data(), qsizetype(raw.size()))))
            return item;
    }
    return std::nullopt;
}

template <WireEnum E>
struct JsonCodec<E> {
    static constexpr const char *typeName = WireEnumTraits<E>::typeName;
    static E decode(const JsonDecoder &d) {
        if (const auto value = fromRawValue<E>(d.stringView()))
            return *value;
        if constexpr (WireEnumTraits<E>::catchAll.has_value())
            return *WireEnumTraits<E>::catchAll;
        // The text itself stays out of the error: it came from the body.
        d.fail(DecodingError::Kind::dataCorrupted,
               QStringLiteral("Cannot initialize %1 from an unlisted string value.")
                   .arg(QString::fromLatin1(typeName)));
    }
    static QJsonValue encode(E value) { return rawValue(value); }
};

} // namespace API
