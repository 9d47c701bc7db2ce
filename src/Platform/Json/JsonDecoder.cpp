#include "Platform/Json/JsonDecoder.h"

#include <cmath>
#include <limits>

namespace API {

namespace {
QString describe(const QJsonValue &value) {
    switch (value.type()) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return QStringLiteral("bool");
    case QJsonValue::Double:
        return QStringLiteral("a number");
    case QJsonValue::String:
        return QStringLiteral("a string");
    case QJsonValue::Array:
        return QStringLiteral("an array");
    case QJsonValue::Object:
        return QStringLiteral("a dictionary");
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("nothing");
}
} // namespace

void JsonDecoder::appendPath(QString &out) const {
    if (!parent_)
        return;
    parent_->appendPath(out);
    if (index_ >= 0) {
        out.append(QStringLiteral("[%1]").arg(index_));
        return;
    }
    if (!out.isEmpty())
        out.append(u'.');
    out.append(key_);
}

QString JsonDecoder::codingPath() const {
    QString path;
    appendPath(path);
    return path;
}

void JsonDecoder::fail(DecodingError::Kind kind, const QString &description) const {
    throw DecodingError(kind, codingPath(), description);
}

void JsonDecoder::typeMismatch(const char *expected) const {
    fail(DecodingError::Kind::typeMismatch, QStringLiteral("Expected to decode %1 but found %2 instead.")
                                                .arg(QString::fromLatin1(expected), describe(value_)));
}

QString JsonDecoder::string() const {
    if (!value_.isString())
        typeMismatch("String");
    return value_.toString();
}

bool JsonDecoder::boolean() const {
    if (!value_.isBool())
        typeMismatch("Bool");
    return value_.toBool();
}

double JsonDecoder::number() const {
    if (!value_.isDouble())
        typeMismatch("Double");
    return value_.toDouble();
}

qint64 JsonDecoder::integer() const {
    if (!value_.isDouble())
        typeMismatch("Int");
    // Integers that fit are kept exactly by the parser; a fraction or a value beyond 64 bits is not an
    // Int, and silently rounding it would move a citation.
    constexpr qint64 sentinel = std::numeric_limits<qint64>::min();
    const qint64 asInteger = value_.toInteger(sentinel);
    if (asInteger == sentinel && value_.toDouble() != double(sentinel))
        fail(DecodingError::Kind::dataCorrupted, QStringLiteral("Parsed JSON number does not fit in Int."));
    return asInteger;
}

JsonKeyedDecoder JsonDecoder::object() const {
    if (!value_.isObject())
        typeMismatch("Dictionary");
    return JsonKeyedDecoder(*this, value_.toObject());
}

JsonKeyedDecoder::JsonKeyedDecoder(const JsonDecoder &owner, const QJsonObject &object)
    : owner_(owner) {
    entries_.reserve(object.size());
    for (auto it = object.begin(); it != object.end(); ++it)
        entries_.emplace_back(KeyCase::fromSnakeCase(it.key()), it.value());
}

const QJsonValue *JsonKeyedDecoder::find(QStringView field) const {
    for (const auto &[key, value] : entries_) {
        if (key == field)
            return &value;
    }
    return nullptr;
}

QJsonValue JsonCodec<double>::encode(double value) {
    if (!std::isfinite(value))
        throw EncodingError("a number that is not finite cannot be written as JSON");
    return value;
}

} // namespace API
