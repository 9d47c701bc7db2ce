#include "Platform/Json/GrowingString.h"

#include <QStringDecoder>

#include <algorithm>
#include <cstring>

namespace API {

namespace {
QString fromUtf8(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

// Converts utf8 onto the end of text. A text that must grow for it grows by half again, like the
// reply it holds: each growth moves the whole text to new memory, whose pages are fresh, so growing
// by the little an event adds would pay that on every event until the allocator rounds up.
void appendUtf8(QString &text, std::string_view utf8) {
    const qsizetype size = text.size();
    // UTF-8 never takes fewer bytes than UTF-16 takes code units.
    const qsizetype most = size + qsizetype(utf8.size());
    if (text.capacity() < most || !text.isDetached())
        text.reserve(most + most / 2);
    text.resize(most);
    // As QString::fromUtf8 reads it: a byte order mark is a character like any other.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    const QChar *end = decoder.appendToBuffer(text.data() + size, QByteArrayView(utf8.data(), most - size));
    text.truncate(end - text.constData());
}
} // namespace

QString GrowingString::read(std::string_view utf8) {
    if (utf8.size() < minBytes)
        return fromUtf8(utf8);
    const std::size_t known = utf8_.size();
    // The strings read before were whole, valid UTF-8, so they end at a character's end: when these
    // bytes start with them, what follows starts at a character too and converts on its own.
    if (known == 0 || utf8.size() < known || std::memcmp(utf8.data(), utf8_.data(), known) != 0) {
        QString text;
        appendUtf8(text, utf8);
        kept_ = {Kept{std::move(text), utf8.size()}, Kept{}, Kept{}};
        utf8_.assign(utf8);
        return kept_[0].text;
    }
    utf8_.append(utf8.substr(known));
    return grow();
}

QString GrowingString::append(std::string_view added) {
    Q_ASSERT(!utf8_.empty());
    utf8_.append(added);
    return grow();
}

QString GrowingString::grow() {
    // The longest kept text nobody else holds grows in place; with none, the last one is copied into
    // the slot of the shortest.
    Kept *grown = nullptr;
    for (Kept &kept : kept_) {
        if (kept.bytes > 0 && kept.text.isDetached() && (!grown || kept.bytes > grown->bytes))
            grown = &kept;
    }
    if (!grown) {
        grown = std::min_element(kept_.begin(), kept_.end(),
                                 [](const Kept &a, const Kept &b) { return a.bytes < b.bytes; });
        const Kept &last = *std::max_element(kept_.begin(), kept_.end(),
                                             [](const Kept &a, const Kept &b) { return a.bytes < b.bytes; });
        QString copy;
        copy.reserve(last.text.size() + last.text.size() / 2);
        grown->text = copy.append(last.text);
        grown->bytes = last.bytes;
    }
    appendUtf8(grown->text, std::string_view(utf8_).substr(grown->bytes));
    grown->bytes = utf8_.size();
    return grown->text;
}

} // namespace API
