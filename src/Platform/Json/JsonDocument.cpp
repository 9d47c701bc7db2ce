#include "Platform/Json/JsonDocument.h"

#include "Platform/Json/DecodingError.h"
#include "Platform/Json/GrowingDocument.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>

#include <simdjson.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <limits>
#include <memory>
#include <type_traits>

namespace API::JsonDocument {

namespace {

// A document simdjson has parsed; a value's handle is the bytes of its simdjson element (a pointer to
// the document and a position on its tape).
class SimdJsonTree final : public JsonTree {
public:
    using Element = simdjson::dom::element;
    static_assert(std::is_trivially_copyable_v<Element> && sizeof(Element) <= 2 * sizeof(std::uintptr_t));

    // kept: a string whose text is known already (a stream's followed text, see GrowingDocument).
    SimdJsonTree(std::optional<Element> kept, QString keptText)
        : keptText_(std::move(keptText)) {
        if (kept)
            kept_ = ref(*kept);
    }

    JsonValueRef ref(Element element) const {
        JsonValueRef value;
        fill(value, element);
        return value;
    }
    // Written field by field where the value is kept: a listing made of whole values built on the
    // stack first reads them back in wider loads than they were stored with, which stalls the CPU
    // at every member.
    void fill(JsonValueRef &value, Element element) const {
        value.tree = this;
        std::memcpy(&value.first, &element, sizeof(Element));
        value.type = typeOf(element);
    }
    static Element element(JsonValueRef value) {
        // Trivially copyable (asserted above), so its bytes may be copied in: through void *, as the
        // compiler's check of raw copies into class objects asks.
        Element element;
        std::memcpy(static_cast<void *>(&element), &value.first, sizeof(Element));
        return element;
    }

    static JsonType typeOf(Element element) {
        switch (element.type()) {
        case simdjson::dom::element_type::ARRAY:
            return JsonType::array;
        case simdjson::dom::element_type::OBJECT:
            return JsonType::object;
        case simdjson::dom::element_type::INT64:
        case simdjson::dom::element_type::UINT64:
        case simdjson::dom::element_type::DOUBLE:
            return JsonType::number;
        case simdjson::dom::element_type::STRING:
            return JsonType::string;
        case simdjson::dom::element_type::BOOL:
            return JsonType::boolean;
        case simdjson::dom::element_type::NULL_VALUE:
            break;
        }
        return JsonType::null;
    }
    QString string(JsonValueRef value) const override {
        if (kept_ && value.first == kept_->first && value.second == kept_->second)
            return keptText_;
        const std::string_view text = element(value).get_string().value_unsafe();
        return QString::fromUtf8(text.data(), qsizetype(text.size()));
    }
    QAnyStringView stringView(JsonValueRef value) const override {
        if (kept_ && value.first == kept_->first && value.second == kept_->second)
            return keptText_;
        const std::string_view text = element(value).get_string().value_unsafe();
        return QUtf8StringView(text.data(), qsizetype(text.size()));
    }
    bool boolean(JsonValueRef value) const override { return element(value).get_bool().value_unsafe(); }
    double number(JsonValueRef value) const override { return element(value).get_double().value_unsafe(); }
    std::optional<qint64> integer(JsonValueRef value) const override {
        const Element number = element(value);
        if (number.type() == simdjson::dom::element_type::INT64)
            return number.get_int64().value_unsafe();
        if (number.type() == simdjson::dom::element_type::UINT64)
            return std::nullopt; // simdjson keeps every integer that fits in int64 as one
        // A fraction-free value of the range, as Qt reads a double as an integer.
        const double real = number.get_double().value_unsafe();
        if (real >= -0x1p63 && real < 0x1p63 && std::trunc(real) == real)
            return qint64(real);
        return std::nullopt;
    }
    void elements(JsonValueRef value, JsonElements &out) const override {
        // Named first: value_unsafe() of a temporary result gives a reference into it.
        const simdjson::dom::array array = element(value).get_array().value_unsafe();
        // The tape keeps the count: the list is made at its size, not grown and moved. The count
        // stops at 0xFFFFFF, so a longer list grows past it.
        qsizetype at = out.size();
        out.resize(at + qsizetype(array.size()));
        for (const Element item : array) {
            if (at == out.size())
                out.emplace_back();
            fill(out[at++], item);
        }
    }
    void members(JsonValueRef value, JsonMembers &out) const override {
        const simdjson::dom::object object = element(value).get_object().value_unsafe();
        qsizetype at = out.size();
        out.resize(at + qsizetype(object.size()));
        for (const simdjson::dom::key_value_pair member : object) {
            if (at == out.size())
                out.emplace_back();
            JsonMember &entry = out[at++];
            entry.key = QUtf8StringView(member.key.data(), qsizetype(member.key.size()));
            fill(entry.value, member.value);
        }
    }

private:
    std::optional<JsonValueRef> kept_;
    QString keptText_;
};

// A value Qt's parser has read. The children handed out are kept here for as long as the tree lives.
class QtJsonTree final : public JsonTree {
public:
    JsonValueRef ref(const QJsonValue &value) const {
        kept_.push_back(value);
        return JsonValueRef{this, reinterpret_cast<std::uintptr_t>(&kept_.back()), 0, typeOf(value)};
    }
    static const QJsonValue &value(JsonValueRef ref) {
        return *reinterpret_cast<const QJsonValue *>(ref.first);
    }

    static JsonType typeOf(const QJsonValue &value) {
        switch (value.type()) {
        case QJsonValue::Bool:
            return JsonType::boolean;
        case QJsonValue::Double:
            return JsonType::number;
        case QJsonValue::String:
            return JsonType::string;
        case QJsonValue::Array:
            return JsonType::array;
        case QJsonValue::Object:
            return JsonType::object;
        case QJsonValue::Null:
        case QJsonValue::Undefined:
            break;
        }
        return JsonType::null;
    }
    QString string(JsonValueRef ref) const override { return value(ref).toString(); }
    QAnyStringView stringView(JsonValueRef ref) const override {
        strings_.push_back(value(ref).toString());
        return strings_.back();
    }
    bool boolean(JsonValueRef ref) const override { return value(ref).toBool(); }
    double number(JsonValueRef ref) const override { return value(ref).toDouble(); }
    std::optional<qint64> integer(JsonValueRef ref) const override {
        // Integers that fit are kept exactly by the parser; toInteger() also takes a double with an
        // integral value in range.
        constexpr qint64 sentinel = std::numeric_limits<qint64>::min();
        const qint64 asInteger = value(ref).toInteger(sentinel);
        if (asInteger == sentinel && value(ref).toDouble() != double(sentinel))
            return std::nullopt;
        return asInteger;
    }
    void elements(JsonValueRef ref, JsonElements &out) const override {
        const QJsonArray array = value(ref).toArray();
        for (qsizetype i = 0; i < array.size(); ++i)
            out.push_back(this->ref(array.at(i)));
    }
    void members(JsonValueRef ref, JsonMembers &out) const override {
        const QJsonObject object = value(ref).toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            strings_.push_back(it.key());
            out.push_back({strings_.back(), this->ref(it.value())});
        }
    }

private:
    // Deques: what they hold never moves as they grow.
    mutable std::deque<QJsonValue> kept_;
    mutable std::deque<QString> strings_; // keys and strings handed out as views
};

// Whether the document holds a fraction or exponent number that reads as zero. simdjson takes a
// number too small for a double (1e-400) as 0, where Qt's parser refuses the text; simdjson's tree
// keeps no digits to tell that from a zero written as such, so a text with either is left to Qt's
// parser. Read straight off the document's tape, in simdjson's documented layout (one 64-bit word
// per value, its kind in the top byte; a number takes a second word with its bits): walking the
// tree element by element to find them cost a quarter as much as the parse.
bool hasRealZero(const simdjson::dom::document &document) {
    const std::uint64_t *tape = document.tape.get();
    // The first word (the root's) holds the position of the last one.
    const std::size_t end = tape[0] & simdjson::internal::JSON_VALUE_MASK;
    for (std::size_t at = 1; at < end; ++at) {
        switch (char(tape[at] >> 56)) {
        case 'd': {
            double number;
            std::memcpy(&number, &tape[++at], sizeof number);
            if (number == 0)
                return true;
            break;
        }
        case 'l':
        case 'u':
            ++at;
            break;
        default:
            break;
        }
    }
    return false;
}

// Visits the strings of value in the order of the text: visit(std::nullopt) for a key,
// visit(element) for a string value; a visit that returns false ends the walk, and so false is
// returned.
template <typename Visit>
bool visitStrings(simdjson::dom::element value, Visit &visit) {
    switch (value.type()) {
    case simdjson::dom::element_type::STRING:
        return visit(std::optional(value));
    case simdjson::dom::element_type::ARRAY: {
        // Named first: value_unsafe() of a temporary result gives a reference into it.
        const simdjson::dom::array array = value.get_array().value_unsafe();
        for (const simdjson::dom::element item : array) {
            if (!visitStrings(item, visit))
                return false;
        }
        return true;
    }
    case simdjson::dom::element_type::OBJECT: {
        const simdjson::dom::object object = value.get_object().value_unsafe();
        for (const simdjson::dom::key_value_pair member : object) {
            if (!visit(std::optional<simdjson::dom::element>()) || !visitStrings(member.value, visit))
                return false;
        }
        return true;
    }
    default:
        return true;
    }
}

// The string value numbered number (from 0, keys not counted) in the order of the text.
std::optional<simdjson::dom::element> stringValue(simdjson::dom::element root, std::size_t number) {
    std::optional<simdjson::dom::element> found;
    auto visit = [&](std::optional<simdjson::dom::element> string) {
        if (string && number-- == 0)
            found = string;
        return !found;
    };
    visitStrings(root, visit);
    return found;
}

static_assert(parseRoom >= qsizetype(simdjson::SIMDJSON_PADDING));

// One simdjson parser per thread, reused: it keeps its buffers for the next text. A decode that
// starts another on the same thread while the first still reads its document gets a parser of its own.
struct ThreadParser {
    simdjson::dom::parser parser;
    bool busy = false;

    // The parser's own buffers (its tape and the structure and string buffers, several times the
    // text's size) are sized to each text exactly, so every text longer than the last (every event of
    // a streamed reply) would allocate them anew, and touching their fresh pages costs more than the
    // parse itself. They grow by half again instead. Should that fail, the parse tries again at the
    // text's size and reports it.
    void makeRoom(std::size_t size) {
        const std::size_t capacity = std::min(parser.capacity(), parser.doc.capacity());
        if (capacity >= size)
            return;
        const std::size_t grown = std::min(std::max(size, capacity + capacity / 2), parser.max_capacity());
        [[maybe_unused]] const simdjson::error_code parserGrown = parser.allocate(grown);
        [[maybe_unused]] const simdjson::error_code documentGrown = parser.doc.allocate(grown);
    }

    // The text with the padding simdjson reads past its end, for a text without it. simdjson's own
    // copy is allocated anew for every text longer than the last; this one grows by half again.
    const char *padded(QByteArrayView text) {
        const auto size = std::size_t(text.size());
        if (paddedCapacity_ < size) {
            paddedCapacity_ = std::max(size, paddedCapacity_ + paddedCapacity_ / 2);
            padded_ = std::make_unique_for_overwrite<char[]>(paddedCapacity_ + simdjson::SIMDJSON_PADDING);
        }
        std::memcpy(padded_.get(), text.data(), size);
        return padded_.get();
    }

private:
    std::unique_ptr<char[]> padded_;
    std::size_t paddedCapacity_ = 0;
};

// A document simdjson has parsed, and the string of it a stream's GrowingDocument follows, with its
// text, if there is one.
struct Parsed {
    simdjson::dom::element root;
    std::optional<simdjson::dom::element> kept;
    QString keptText;
};

// json as growing reads it shortened, when it repeats the text growing read last up to the end of its
// long string (see GrowingDocument); nothing when it does not, or when simdjson refuses what is left
// (or may misread it), so that the whole text's parse decides.
std::optional<Parsed> parseShortened(simdjson::dom::parser &parser, std::string_view json,
                                     GrowingDocument &growing) {
    const std::optional<GrowingDocument::Shortened> shortened = growing.shorten(json, parseRoom);
    if (!shortened)
        return std::nullopt;
    simdjson::dom::element root;
    std::optional<simdjson::dom::element> kept;
    if (parser.parse(shortened->json.data(), shortened->json.size(), false).get(root) == simdjson::SUCCESS &&
        !hasRealZero(parser.doc))
        kept = stringValue(root, shortened->longValue);
    if (!kept) {
        growing.forget();
        return std::nullopt;
    }
    return Parsed{root, kept, growing.extend(kept->get_string().value_unsafe())};
}

// The longest string value of a document, as a stream's GrowingDocument names it.
struct Longest {
    std::optional<simdjson::dom::element> element;
    std::string_view utf8;
    std::size_t number = 0;        // string values before it
    std::size_t stringsBefore = 0; // strings before it, keys counted
};

// After json has been parsed whole: growing follows its longest string value from now on, if that is
// long enough to be worth it.
void keepLongValue(Parsed &parsed, std::string_view json, GrowingDocument &growing) {
    Longest longest;
    std::size_t values = 0;
    std::size_t strings = 0;
    auto visit = [&](std::optional<simdjson::dom::element> string) {
        if (string) {
            const std::string_view utf8 = string->get_string().value_unsafe();
            if (!longest.element || utf8.size() > longest.utf8.size())
                longest = {string, utf8, values, strings};
            ++values;
        }
        ++strings;
        return true;
    };
    visitStrings(parsed.root, visit);
    if (!longest.element) {
        growing.forget();
        return;
    }
    parsed.kept = longest.element;
    parsed.keptText =
        growing.remember(json, {longest.number, strings - longest.stringsBefore - 1}, longest.utf8);
}

[[noreturn]] void notJson(const QString &reason) {
    throw DecodingError(DecodingError::Kind::dataCorrupted, {},
                        QStringLiteral("The given data was not valid JSON. (%1)").arg(reason));
}

bool isJsonSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
} // namespace

namespace detail {

void readValue(const QJsonValue &value, Reader reader, void *context) {
    const QtJsonTree tree;
    reader(context, JsonDecoder(tree.ref(value)));
}

void read(QByteArrayView text, Reader reader, void *context, GrowingDocument *growing,
          qsizetype readableAfter) {
    thread_local ThreadParser shared;
    const bool ownParser = shared.busy;
    std::optional<simdjson::dom::parser> own;
    simdjson::dom::parser &parser = ownParser ? own.emplace() : shared.parser;
    const auto size = std::size_t(text.size());
    const std::string_view json(text.data(), size);
    std::optional<Parsed> parsed = growing ? parseShortened(parser, json, *growing) : std::nullopt;
    if (!parsed) {
        simdjson::dom::element root;
        const bool inPlace = readableAfter >= parseRoom;
        const char *bytes = text.data();
        if (!ownParser && !text.isEmpty()) {
            shared.makeRoom(size);
            if (!inPlace)
                bytes = shared.padded(text);
        }
        // An empty text is no JSON either way (and simdjson would copy from its null pointer).
        if (text.isEmpty() ||
            parser.parse(bytes, size, ownParser && !inPlace).get(root) != simdjson::SUCCESS ||
            hasRealZero(parser.doc)) {
            if (growing)
                growing->forget();
            readValue(parse(QByteArray::fromRawData(text.data(), text.size())), reader, context);
            return;
        }
        parsed = Parsed{root, std::nullopt, {}};
        if (growing)
            keepLongValue(*parsed, json, *growing);
    }
    const auto release = qScopeGuard([&] { shared.busy = shared.busy && ownParser; });
    shared.busy = true;
    const SimdJsonTree tree(parsed->kept, std::move(parsed->keptText));
    reader(context, JsonDecoder(tree.ref(parsed->root)));
}

} // namespace detail

QJsonValue parse(const QByteArray &text) {
    qsizetype start = 0;
    while (start < text.size() && isJsonSpace(text[start]))
        ++start;
    if (start == text.size())
        notJson(QStringLiteral("no value"));
    QJsonParseError error;
    if (text[start] == '{' || text[start] == '[') {
        const QJsonDocument document = QJsonDocument::fromJson(text, &error);
        if (error.error != QJsonParseError::NoError)
            notJson(QStringLiteral("%1 at offset %2").arg(error.errorString()).arg(error.offset));
        return document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
    }
    // A bare scalar: parse it as the only element of an array. Text that would close the array early
    // ("1], [2") leaves trailing garbage, and "1, 2" gives two elements; both are rejected.
    QByteArray wrapped;
    wrapped.reserve(text.size() + 2);
    wrapped.append('[').append(text).append(']');
    const QJsonDocument document = QJsonDocument::fromJson(wrapped, &error);
    if (error.error != QJsonParseError::NoError)
        notJson(QStringLiteral("%1 at offset %2").arg(error.errorString()).arg(qMax(0, error.offset - 1)));
    const QJsonArray array = document.array();
    if (array.size() != 1)
        notJson(QStringLiteral("more than one value"));
    return array.first();
}

QByteArray serialize(const QJsonValue &value, bool pretty) {
    const auto format = pretty ? QJsonDocument::Indented : QJsonDocument::Compact;
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(format);
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(format);
    // The same array trick in reverse: "[x]" compact, then the brackets go.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

} // namespace API::JsonDocument
