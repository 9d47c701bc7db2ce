#pragma once
// The JSON texts of one stream whose every text repeats the one before it up to the end of its
// longest string value, which grows: the events of a streamed reply, each carrying the whole message
// so far. Parsing all of every text would parse that string again and again; instead, once the bytes
// of a text are found to start with those of the last one up to where that string ended (a byte
// comparison, far cheaper than parsing them), the parser is given the text without them: everything
// before the string, the bytes the text adds to it, and everything after it. That parses to the same
// values except for the string, whose text is the last one's followed by what the shorter one holds.
//
// Why that is the same as parsing the whole text: whether bytes are inside a string, and where its
// escapes start, depends only on the bytes before them. The repeated bytes were read before as a whole
// string, so they end inside it at an escape's end, after a whole character, just as the string's
// opening quote does; what follows reads the same after either. The parser refuses a lone surrogate,
// so the last string did not end with half of a pair the text's next bytes could complete.
//
// A text that does not repeat the last one (edited, shortened, another message, its fields in another
// order) is parsed whole, as is the first text of a stream and any text after one the parser refused.
//
// One reader (the decoder of one stream) owns it: used on one thread at a time.
#include "Platform/Json/GrowingString.h"

#include <QString>

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace API {

class GrowingDocument {
public:
    // A string value of a JSON text, as the parser names it: its number among the text's string
    // values in the order of the text (keys not counted, from 0), and how many strings (keys counted)
    // follow it.
    struct LongValue {
        std::size_t number = 0;
        std::size_t stringsAfter = 0;
    };

    // Where the bytes of that value (escaped, without its quotes) lie in json (valid, as the parser
    // found it): [first, second). Only the strings before it and the bytes after it are searched.
    static std::optional<std::pair<std::size_t, std::size_t>> bytesOf(std::string_view json,
                                                                      const LongValue &value);

    // After the parser has read json whole, with value read as utf8: the text of that value. From now
    // on, texts that repeat json up to that value's end are read shortened. A value whose text is
    // shorter than GrowingString::minBytes is not followed.
    QString remember(std::string_view json, const LongValue &value, std::string_view utf8);

    struct Shortened {
        std::string_view json; // followed by the readable bytes asked for
        std::size_t longValue; // the number of the string value that holds what json adds
    };
    // Whether json starts with the last text up to where its long value ended, so that shorten()
    // would take it (unless what follows is no JSON string): a comparison of those bytes.
    bool repeatsLast(std::string_view json) const;
    // json without what it repeats of the last text's long value, valid until the next call; nothing
    // when it does not start with the last text up to where that value ended.
    std::optional<Shortened> shorten(std::string_view json, std::size_t readableAfter);
    // After the parser has read the shortened text: the long value's text, given what the shortened
    // text holds of it as utf8.
    QString extend(std::string_view utf8);

    // The next text is parsed whole: after a text read otherwise, or not read at all.
    void forget();

private:
    std::string repeated_;        // the last text, up to the end of its long value's bytes
    std::size_t valueStart_ = 0;  // where those bytes start in it
    std::size_t valueNumber_ = 0; // the long value's number among the text's string values
    std::size_t added_ = 0;       // bytes the text being read shortened adds to the value
    std::string shortened_;
    GrowingString text_;
};

} // namespace API
