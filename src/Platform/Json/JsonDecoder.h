#pragma once
// Reading wire and file JSON into our value types. Each type has a JsonCodec<T> specialisation with
//     static T decode(const JsonDecoder &decoder);
//     static QJsonValue encode(const T &value);
// and a `typeName` for log lines. A decoder stands on one value of a parsed document (JsonTree.h,
// whichever parser read it) and knows its coding path: the chain of decoders above it on the stack, so
// the path costs nothing until an error names it.
//
// Objects are read through object(): a JSON key fills the camel-case field it reads as from
// snake_case (KeyCase::fromSnakeCase, compared where the parser keeps the key by KeyCase::readsAs),
// so "create_time" and "createTime" both fill `createTime`. Keys nobody asks for are ignored. An
// optional field is absent when its key is missing or null; a required one fails with keyNotFound or
// valueNotFound. A key written twice counts once, with its last value; when two keys convert to the
// same field name, the one that sorts first wins (the rules Qt's parser has always applied here).
#include "Platform/Json/DecodingError.h"
#include "Platform/Json/JsonTree.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>

#include <optional>
#include <utility>

namespace API {

template <typename T>
struct JsonCodec;

class JsonKeyedDecoder;

class JsonDecoder {
public:
    explicit JsonDecoder(JsonValueRef value)
        : value_(value) {}

    QString codingPath() const;

    [[noreturn]] void fail(DecodingError::Kind kind, const QString &description) const;
    // "Expected to decode <expected> but found <what the value is> instead."
    [[noreturn]] void typeMismatch(const char *expected) const;

    QString string() const;
    // The same where the parsed document keeps it, valid during the decode: for a string that is
    // only compared (an enumeration's raw value), without a copy.
    QAnyStringView stringView() const;
    bool boolean() const;
    double number() const;
    // A JSON number with an integral value in the range of a signed 64-bit integer.
    qint64 integer() const;

    template <typename T>
    T decode() const {
        return JsonCodec<T>::decode(*this);
    }
    template <typename T>
    QList<T> array() const;
    // An object whose keys are data (node ids): taken exactly as they stand, never converted.
    template <typename T>
    QHash<QString, T> dictionary() const;
    JsonKeyedDecoder object() const;

private:
    friend class JsonKeyedDecoder;
    JsonDecoder(JsonValueRef value, const JsonDecoder *parent, QAnyStringView key, qsizetype index)
        : value_(value)
        , parent_(parent)
        , key_(key)
        , index_(index) {}
    JsonDecoder child(JsonValueRef value, QAnyStringView key) const { return {value, this, key, -1}; }
    JsonDecoder child(JsonValueRef value, qsizetype index) const { return {value, this, {}, index}; }
    void appendPath(QString &out) const;
    JsonType type() const { return value_.type; }
    JsonElements elements() const;
    // Sorted by key, each key once with its last value.
    JsonMembers members() const;
    // As the parser lists them: a key written twice may come twice.
    JsonMembers listedMembers() const;

    JsonValueRef value_;
    // The decoders above this one live on the stack of the decode in progress.
    const JsonDecoder *parent_ = nullptr;
    QAnyStringView key_;
    qsizetype index_ = -1;
};

class JsonKeyedDecoder {
public:
    template <typename T>
    T required(QStringView field) const {
        const JsonValueRef *value = find(field);
        if (!value)
            owner_.fail(DecodingError::Kind::keyNotFound,
                        QStringLiteral("No value associated with key \"%1\".").arg(field));
        const JsonDecoder decoder = owner_.child(*value, field);
        if (decoder.type() == JsonType::null)
            decoder.fail(DecodingError::Kind::valueNotFound,
                         QStringLiteral("Expected %1 value but found null instead.")
                             .arg(QString::fromLatin1(JsonCodec<T>::typeName)));
        return JsonCodec<T>::decode(decoder);
    }

    template <typename T>
    std::optional<T> optional(QStringView field) const {
        const JsonValueRef *value = find(field);
        if (!value || value->type == JsonType::null)
            return std::nullopt;
        return JsonCodec<T>::decode(owner_.child(*value, field));
    }

private:
    friend class JsonDecoder;
    explicit JsonKeyedDecoder(const JsonDecoder &owner);
    const JsonValueRef *find(QStringView field) const;

    const JsonDecoder &owner_;
    // As the parser lists them, keys where the parser keeps them. Objects are small, so a linear
    // search beats hashing. A key is compared with a field as it reads (KeyCase::readsAs) only when
    // its fold is the field's, so no key is ever converted into a name, and most are never read
    // through.
    JsonMembers entries_;
    // KeyCase::fold of each entry's key, in the same order, with `shared` set where another key has
    // the same fold or the fold is unknown: a key that reads as a field and whose fold is not shared
    // is the only key that does.
    static constexpr quint32 shared = 1u << 16;
    QVarLengthArray<quint32, 16> folds_;
    bool anyShared_ = false;
    // Where the search for the next field starts: after the key found last, as a type mostly asks
    // for its fields in the order the object lists them, which makes the next one the first tried.
    mutable qsizetype next_ = 0;
};

template <typename T>
QList<T> JsonDecoder::array() const {
    if (type() != JsonType::array)
        typeMismatch("Array");
    const JsonElements items = elements();
    QList<T> result;
    result.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i)
        result.append(JsonCodec<T>::decode(child(items[i], i)));
    return result;
}

template <typename T>
QHash<QString, T> JsonDecoder::dictionary() const {
    if (type() != JsonType::object)
        typeMismatch("Dictionary");
    QHash<QString, T> result;
    const auto read = [this, &result](const JsonMembers &entries) {
        result.reserve(entries.size());
        for (const JsonMember &entry : entries)
            result.emplace(entry.key.toString(), JsonCodec<T>::decode(child(entry.value, entry.key)));
    };
    // In the parser's order a key written twice replaces its value, which reads each key once with
    // its last value, without sorting the keys. Only a failure needs them sorted: read again that
    // way, the first key that fails is the one reported, and a replaced value's failure counts for
    // nothing.
    try {
        read(listedMembers());
    } catch (const DecodingError &) {
        result.clear();
        read(members());
    }
    return result;
}

// Declares the codec of a wire type whose decode and encode live in its .cpp file.
#define API_DECLARE_JSON_CODEC(Type)                                                                         \
    template <>                                                                                              \
    struct JsonCodec<Type> {                                                                                 \
        static constexpr const char *typeName = #Type;                                                       \
        static Type decode(const JsonDecoder &d);                                                            \
        static QJsonValue encode(const Type &value);                                                         \
    };

// The same for a type that is only read (responses) or only written (requests).
#define API_DECLARE_JSON_DECODER(Type)                                                                       \
    template <>                                                                                              \
    struct JsonCodec<Type> {                                                                                 \
        static constexpr const char *typeName = #Type;                                                       \
        static Type decode(const JsonDecoder &d);                                                            \
    };
#define API_DECLARE_JSON_ENCODER(Type)                                                                       \
    template <>                                                                                              \
    struct JsonCodec<Type> {                                                                                 \
        static constexpr const char *typeName = #Type;                                                       \
        static QJsonValue encode(const Type &value);                                                         \
    };

// Codecs of the JSON primitives and containers.

template <>
struct JsonCodec<QString> {
    static constexpr const char *typeName = "String";
    static QString decode(const JsonDecoder &d) { return d.string(); }
    static QJsonValue encode(const QString &value) { return value; }
};

template <>
struct JsonCodec<bool> {
    static constexpr const char *typeName = "Bool";
    static bool decode(const JsonDecoder &d) { return d.boolean(); }
    static QJsonValue encode(bool value) { return value; }
};

template <>
struct JsonCodec<double> {
    static constexpr const char *typeName = "Double";
    static double decode(const JsonDecoder &d) { return d.number(); }
    // Throws EncodingError for a value that is not finite: JSON has no text for it.
    static QJsonValue encode(double value);
};

template <>
struct JsonCodec<qint64> {
    static constexpr const char *typeName = "Int";
    static qint64 decode(const JsonDecoder &d) { return d.integer(); }
    static QJsonValue encode(qint64 value) { return value; }
};

template <typename T>
struct JsonCodec<QList<T>> {
    static constexpr const char *typeName = "Array";
    static QList<T> decode(const JsonDecoder &d) { return d.array<T>(); }
    static QJsonValue encode(const QList<T> &values) {
        QJsonArray array;
        for (const T &value : values)
            array.append(JsonCodec<T>::encode(value));
        return array;
    }
};

template <typename T>
struct JsonCodec<QHash<QString, T>> {
    static constexpr const char *typeName = "Dictionary";
    static QHash<QString, T> decode(const JsonDecoder &d) { return d.dictionary<T>(); }
    static QJsonValue encode(const QHash<QString, T> &values) {
        QJsonObject object;
        for (auto it = values.begin(); it != values.end(); ++it)
            object.insert(it.key(), JsonCodec<T>::encode(it.value()));
        return object;
    }
};

} // namespace API
