#include "Platform/Json/GrowingString.h"

#include <algorithm>
#include <cstring>

namespace API {

namespace {
QString fromUtf8(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}
} // namespace

QString GrowingString::read(std::string_view utf8) {
    if (utf8.size() < minBytes)
        return fromUtf8(utf8);
    const std::size_t known = utf8_.size();
    // The strings read before were whole, valid UTF-8, so they end at a character's end: when these
    // bytes start with them, what follows starts at a character too and converts on its own.
    if (known == 0 || utf8.size() < known || std::memcmp(utf8.data(), utf8_.data(), known) != 0) {
        kept_ = {Kept{fromUtf8(utf8), utf8.size()}, Kept{}, Kept{}};
        utf8_.assign(utf8);
        return kept_[0].text;
    }
    // The longest kept text nobody else holds grows in place; with none, the last one is copied into
    // the slot of the shortest.
    Kept *grown = nullptr;
    for (Kept &kept : kept_) {
        if (kept.bytes > 0 && kept.text.isDetached() && (!grown || kept.bytes > grown->bytes))
            grown = &kept;
    }
    if (grown) {
        grown->text.append(fromUtf8(utf8.substr(grown->bytes)));
    } else {
        grown = std::min_element(kept_.begin(), kept_.end(),
                                 [](const Kept &a, const Kept &b) { return a.bytes < b.bytes; });
        const Kept &last = *std::max_element(kept_.begin(), kept_.end(),
                                             [](const Kept &a, const Kept &b) { return a.bytes < b.bytes; });
        grown->text = last.text + fromUtf8(utf8.substr(last.bytes));
    }
    grown->bytes = utf8.size();
    utf8_.append(utf8.substr(known));
    return grown->text;
}

} // namespace API
