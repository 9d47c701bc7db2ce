#pragma once
// A parsed JSON document as the decoder sees it, whichever parser read it: the decoder (and so every
// wire type's codec) is written once against this view, and each parser supplies a JsonTree that
// answers it. A JsonValueRef names one value of the document; it stays valid while the document and
// its tree live, which is for the duration of one decode.
#include <QAnyStringView>
#include <QString>
#include <QVarLengthArray>

#include <cstdint>
#include <optional>

namespace API {

enum class JsonType { null, boolean, number, string, array, object };

class JsonTree;

struct JsonValueRef {
    const JsonTree *tree = nullptr;
    // The parser's own handle of the value.
    std::uintptr_t first = 0;
    std::uintptr_t second = 0;
    // Read once, as the value is handed out: a decoder asks for it several times.
    JsonType type = JsonType::null;
};

struct JsonMember {
    // As written in the document, in whichever encoding the parser keeps it (UTF-8 or UTF-16), valid
    // while the tree lives: reading a key copies nothing.
    QAnyStringView key;
    JsonValueRef value;
};

// Most objects have a few members, and most arrays a few elements: they are listed without a heap
// allocation of their own.
using JsonMembers = QVarLengthArray<JsonMember, 16>;
using JsonElements = QVarLengthArray<JsonValueRef, 16>;

class JsonTree {
public:
    virtual ~JsonTree() = default;

    // Each only for a value of its type.
    virtual QString string(JsonValueRef value) const = 0;
    // The string as the tree keeps it, valid while the tree lives.
    virtual QAnyStringView stringView(JsonValueRef value) const = 0;
    virtual bool boolean(JsonValueRef value) const = 0;
    virtual double number(JsonValueRef value) const = 0;
    // The number as a signed 64-bit integer when its value is exactly one; nothing for a fraction or a
    // value out of range.
    virtual std::optional<qint64> integer(JsonValueRef value) const = 0;
    // An array's elements, appended in order.
    virtual void elements(JsonValueRef array, JsonElements &out) const = 0;
    // An object's members, appended in the parser's order; a key written twice may come twice.
    virtual void members(JsonValueRef object, JsonMembers &out) const = 0;
};

} // namespace API
