#include "Platform/Json/JsonDecoder.h"
#include "Platform/Json/KeyCase.h"

#include <algorithm>
#include <cmath>

namespace API {

namespace {
QString describe(JsonType type) {
    switch (type) {
    case JsonType::null:
        return QStringLiteral("null");
    case JsonType::boolean:
        return QStringLiteral("bool");
    case JsonType::number:
        return QStringLiteral("a number");
    case JsonType::string:
        return QStringLiteral("a string");
    case JsonType::array:
        return QStringLiteral("an array");
    case JsonType::object:
        return QStringLiteral("a dictionary");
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
    out.append(key_.toString());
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
                                                .arg(QString::fromLatin1(expected), describe(type())));
}

QString JsonDecoder::string() const {
    if (type() != JsonType::string)
        typeMismatch("String");
    return value_.tree->string(value_);
}

QAnyStringView JsonDecoder::stringView() const {
    if (type() != JsonType::string)
        typeMismatch("String");
    return value_.tree->stringView(value_);
}

bool JsonDecoder::boolean() const {
    if (type() != JsonType::boolean)
        typeMismatch("Bool");
    return value_.tree->boolean(value_);
}

double JsonDecoder::number() const {
    if (type() != JsonType::number)
        typeMismatch("Double");
    return value_.tree->number(value_);
}

qint64 JsonDecoder::integer() const {
    if (type() != JsonType::number)
        typeMismatch("Int");
    // A fraction or a value beyond 64 bits is not an Int, and silently rounding it would move a
    // citation.
    const std::optional<qint64> value = value_.tree->integer(value_);
    if (!value)
        fail(DecodingError::Kind::dataCorrupted, QStringLiteral("Parsed JSON number does not fit in Int."));
    return *value;
}

JsonElements JsonDecoder::elements() const {
    JsonElements items;
    value_.tree->elements(value_, items);
    return items;
}

JsonMembers JsonDecoder::listedMembers() const {
    JsonMembers entries;
    value_.tree->members(value_, entries);
    return entries;
}

JsonMembers JsonDecoder::members() const {
    JsonMembers entries = listedMembers();
    const auto byKey = [](const JsonMember &a, const JsonMember &b) {
        return QAnyStringView::compare(a.key, b.key) < 0;
    };
    if (!std::is_sorted(entries.begin(), entries.end(), byKey))
        std::stable_sort(entries.begin(), entries.end(), byKey);
    // Of a key written more than once, the last value stands.
    const auto sameAsNext = [&entries](qsizetype i) {
        return i + 1 < entries.size() && entries[i].key == entries[i + 1].key;
    };
    qsizetype kept = 0;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (sameAsNext(i))
            continue;
        if (kept != i)
            entries[kept] = std::move(entries[i]);
        ++kept;
    }
    entries.resize(kept);
    return entries;
}

JsonKeyedDecoder JsonDecoder::object() const {
    if (type() != JsonType::object)
        typeMismatch("Dictionary");
    return JsonKeyedDecoder(*this);
}

JsonKeyedDecoder::JsonKeyedDecoder(const JsonDecoder &owner)
    : owner_(owner) {
    owner.value_.tree->members(owner.value_, entries_);
    const qsizetype size = entries_.size();
    folds_.resize(size);
    for (qsizetype i = 0; i < size; ++i) {
        const quint16 fold = KeyCase::fold(entries_[i].key);
        folds_[i] = fold == KeyCase::unknownFold ? fold | shared : fold;
    }
    // Pair by pair, as objects are small; in a large one (data, more than a type has fields) every
    // key counts as shared, which only takes every search through all of them.
    constexpr qsizetype pairedUpTo = 32;
    for (qsizetype i = 0; i < size; ++i) {
        for (qsizetype j = i + 1; j < size && size <= pairedUpTo; ++j) {
            if (quint16(folds_[i]) == quint16(folds_[j])) {
                folds_[i] |= shared;
                folds_[j] |= shared;
            }
        }
        if (size > pairedUpTo)
            folds_[i] |= shared;
        anyShared_ = anyShared_ || (folds_[i] & shared);
    }
}

const JsonValueRef *JsonKeyedDecoder::find(QStringView field) const {
    const quint16 wanted = KeyCase::fold(field);
    const qsizetype size = entries_.size();
    if (wanted != KeyCase::unknownFold) {
        for (qsizetype tried = 0, i = next_; tried < size; ++tried, i = i + 1 == size ? 0 : i + 1) {
            if (folds_[i] != wanted)
                continue; // another fold, or this one shared: read below
            if (!KeyCase::readsAs(entries_[i].key, field))
                break;
            next_ = i + 1 == size ? 0 : i + 1;
            return &entries_[i].value;
        }
        if (!anyShared_)
            return nullptr;
    }
    // Every key that may read as the field, of those not ruled out by their fold.
    const JsonMember *found = nullptr;
    for (qsizetype i = 0; i < size; ++i) {
        const quint16 fold = quint16(folds_[i]);
        const bool mayRead = fold == wanted || fold == KeyCase::unknownFold || wanted == KeyCase::unknownFold;
        const JsonMember &entry = entries_[i];
        if (!mayRead || !KeyCase::readsAs(entry.key, field))
            continue;
        // A key written twice counts with its last value; of two keys that read as the same field,
        // the one that sorts first as text wins.
        if (!found || entry.key == found->key || entry.key.toString() < found->key.toString())
            found = &entry;
    }
    return found ? &found->value : nullptr;
}

QJsonValue JsonCodec<double>::encode(double value) {
    if (!std::isfinite(value))
        throw EncodingError("a number that is not finite cannot be written as JSON");
    return value;
}

} // namespace API
