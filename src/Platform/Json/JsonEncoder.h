#pragma once
// Writing our value types as wire and file JSON: one JSON object per type, keys made from the
// camel-case field names by KeyCase::toSnakeCase. Required fields are always written; an optional
// field without a value is left out (never written as null).
#include "Platform/Json/JsonDecoder.h"
#include "Platform/Json/KeyCase.h"

namespace API {

class JsonObjectEncoder {
public:
    template <typename T>
    void encode(QStringView field, const T &value) {
        object_.insert(KeyCase::toSnakeCase(field), JsonCodec<T>::encode(value));
    }
    template <typename T>
    void encodeIfPresent(QStringView field, const std::optional<T> &value) {
        if (value)
            encode(field, *value);
    }
    const QJsonObject &object() const { return object_; }

private:
    QJsonObject object_;
};

} // namespace API
