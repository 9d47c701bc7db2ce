#pragma once
// Text <-> JSON values. Reading hands the root of the parsed text to a decoder; writing takes a
// QJsonValue. Any JSON value may stand alone: a body (an event's data line, a cached value) may be a
// bare string, number, boolean or null.
#include "Platform/Json/JsonDecoder.h"

#include <QByteArray>
#include <QJsonValue>

#include <utility>

namespace API {
class GrowingDocument;
}

namespace API::JsonDocument {

// The readable bytes after a text from which read() parses it where it lies: the parser reads up to
// that far past a text's end (what those bytes hold does not matter), so a text without them is first
// copied into a buffer that has them.
inline constexpr qsizetype parseRoom = 64;

namespace detail {
using Reader = void (*)(void *context, const JsonDecoder &root);
void read(QByteArrayView text, Reader reader, void *context, GrowingDocument *growing,
          qsizetype readableAfter);
void readValue(const QJsonValue &value, Reader reader, void *context);
} // namespace detail

// Parses text and calls read(root) with a decoder on its root value, valid during the call only.
// simdjson parses; text it refuses is given to Qt's parser, which has always decided what counts as
// JSON here and takes a little more (lone surrogates, unknown escapes, integers beyond 64 bits, "1."),
// and so is text where simdjson may have taken a number Qt refuses (one that reads as zero), so every
// text reads as it always has. Throws DecodingError (dataCorrupted, "The given data was not
// valid JSON.") for anything that is not exactly one JSON value, surrounding white space allowed,
// and whatever read() throws. Safe from any thread. With growing, a text that repeats the one read
// before it through growing up to the end of its longest string is parsed without the repeated part
// of that string (see GrowingDocument): the reader of a stream whose values repeat a growing text
// passes its own.
// readableAfter: how many bytes after the text may be read, of any value (see parseRoom).
template <typename F>
void read(QByteArrayView text, F &&read, GrowingDocument *growing = nullptr, qsizetype readableAfter = 0) {
    detail::read(
        text,
        [](void *context, const JsonDecoder &root) {
            (*static_cast<std::remove_reference_t<F> *>(context))(root);
        },
        &read, growing, readableAfter);
}

// The same for a value Qt's parser has read.
template <typename F>
void readValue(const QJsonValue &value, F &&read) {
    detail::readValue(
        value,
        [](void *context, const JsonDecoder &root) {
            (*static_cast<std::remove_reference_t<F> *>(context))(root);
        },
        &read);
}

// Qt's parser alone. Throws DecodingError as read() does.
QJsonValue parse(const QByteArray &text);

// Pretty-printed (indented, one key per line) or compact text of any JSON value.
QByteArray serialize(const QJsonValue &value, bool pretty = true);

} // namespace API::JsonDocument
