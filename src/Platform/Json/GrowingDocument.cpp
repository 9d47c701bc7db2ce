#include "Platform/Json/GrowingDocument.h"

#include <cstring>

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

std::optional<GrowingDocument::LongValue> GrowingDocument::longValue(std::string_view json) {
    // In valid JSON every quote outside a string opens one.
    std::optional<LongValue> found;
    std::size_t number = 0;
    for (std::size_t quote = json.find('"'); quote != none; quote = json.find('"', quote)) {
        const std::size_t start = quote + 1;
        const std::size_t end = closingQuote(json, start);
        if (end == none)
            return std::nullopt;
        quote = end + 1;
        const std::size_t next = json.find_first_not_of(" \t\n\r", quote);
        if (next != none && json[next] == ':')
            continue; // a key
        if (end - start >= GrowingString::minBytes) {
            if (found)
                return std::nullopt;
            found = LongValue{number, start, end};
        }
        ++number;
    }
    return found;
}

QString GrowingDocument::remember(std::string_view json, const LongValue &value, std::string_view utf8) {
    if (utf8.size() < GrowingString::minBytes) {
        forget();
        return text_.read(utf8);
    }
    repeated_.assign(json.substr(0, value.end));
    valueStart_ = value.start;
    valueNumber_ = value.number;
    return text_.read(utf8);
}

std::optional<GrowingDocument::Shortened> GrowingDocument::shorten(std::string_view json,
                                                                   std::size_t readableAfter) {
    const std::size_t repeated = repeated_.size();
    if (repeated == 0 || json.size() <= repeated || std::memcmp(json.data(), repeated_.data(), repeated) != 0)
        return std::nullopt;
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
