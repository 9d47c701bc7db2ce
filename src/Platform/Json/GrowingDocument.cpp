#include "Platform/Json/GrowingDocument.h"

#include <cstring>
#include <string>

namespace API {

namespace {
constexpr std::size_t none = std::string_view::npos;

// The closing quote of the string whose bytes go on at from, a place where no escape is open (the
// string's start, or the end of bytes read before as a whole string): the first quote after it that
// no backslash escapes. Only the backslashes after from count, as none before it is still open.
std::size_t closingQuote(std::string_view json, std::size_t from) {
    for (std::size_t quote = json.find('"', from); quote != none; quote = json.find('"', quote + 1)) {
        std::size_t backslashes = 0;
        while (quote - backslashes > from && json[quote - backslashes - 1] == '\\')
            ++backslashes;
        if (backslashes % 2 == 0)
            return quote;
    }
    return none;
}
} // namespace

std::optional<std::pair<std::size_t, std::size_t>> GrowingDocument::bytesOf(std::string_view json,
                                                                            const LongValue &value) {
    // Forward through the strings before it, told from keys by where they stand (a key comes first in
    // an object or after a comma in one), so that the value's own bytes, most of the text, are not
    // searched. In valid JSON every quote outside a string opens one.
    std::string open; // the brackets of the containers around, innermost last
    char last = 0;    // the last of "{[:, outside strings
    std::size_t number = 0;
    std::optional<std::size_t> start;
    for (std::size_t at = 0; at < json.size() && !start; ++at) {
        switch (const char c = json[at]) {
        case '"':
            if ((open.empty() || open.back() != '{' || (last != '{' && last != ',')) &&
                number++ == value.number) {
                start = at + 1;
                break;
            }
            at = closingQuote(json, at + 1);
            if (at == none)
                return std::nullopt;
            last = c;
            break;
        case '{':
        case '[':
            open.push_back(c);
            last = c;
            break;
        case '}':
        case ']':
            if (!open.empty())
                open.pop_back();
            last = c;
            break;
        case ':':
        case ',':
            last = c;
            break;
        default:
            break;
        }
    }
    if (!start)
        return std::nullopt;
    // Its closing quote: counted back from the end, past the two of each string after it. (The quote
    // that opens it is no backslash, so the count of backslashes stops there at the latest.)
    std::size_t quotes = 2 * value.stringsAfter + 1;
    for (std::size_t quote = json.size(); quote > *start;) {
        quote = json.rfind('"', quote - 1);
        if (quote == none || quote < *start)
            return std::nullopt;
        std::size_t backslashes = 0;
        while (json[quote - backslashes - 1] == '\\')
            ++backslashes;
        if (backslashes % 2 == 0 && --quotes == 0)
            return std::pair{*start, quote};
    }
    return std::nullopt;
}

QString GrowingDocument::remember(std::string_view json, const LongValue &value, std::string_view utf8) {
    const std::optional<std::pair<std::size_t, std::size_t>> bytes =
        utf8.size() >= GrowingString::minBytes ? bytesOf(json, value) : std::nullopt;
    if (bytes) {
        repeated_.assign(json.substr(0, bytes->second));
        valueStart_ = bytes->first;
        valueNumber_ = value.number;
    } else {
        forget();
    }
    return text_.read(utf8);
}

bool GrowingDocument::repeatsLast(std::string_view json) const {
    const std::size_t repeated = repeated_.size();
    return repeated > 0 && json.size() > repeated &&
           std::memcmp(json.data(), repeated_.data(), repeated) == 0;
}

std::optional<GrowingDocument::Shortened> GrowingDocument::shorten(std::string_view json,
                                                                   std::size_t readableAfter) {
    if (!repeatsLast(json))
        return std::nullopt;
    const std::size_t repeated = repeated_.size();
    const std::size_t end = closingQuote(json, repeated);
    if (end == none)
        return std::nullopt; // not JSON: the whole text's parse says why
    added_ = end - repeated;
    const std::size_t size = valueStart_ + (json.size() - repeated);
    shortened_.clear();
    shortened_.reserve(size + readableAfter);
    shortened_.append(json.substr(0, valueStart_)).append(json.substr(repeated)).append(readableAfter, '\0');
    return Shortened{std::string_view(shortened_).substr(0, size), valueNumber_};
}

QString GrowingDocument::extend(std::string_view utf8) {
    try {
        repeated_.append(shortened_, valueStart_, added_);
        return text_.append(utf8);
    } catch (...) {
        // The bytes and the text may now disagree on what was added: the next text is parsed whole,
        // and the text checks its start again.
        forget();
        throw;
    }
}

void GrowingDocument::forget() {
    repeated_.clear();
}

} // namespace API
