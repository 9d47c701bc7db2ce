#include "Vantrel/UI/History/CaseInsensitiveFinder.h"

namespace Vantrel {

namespace {

// A unit folded as QString's comparisons ignoring case fold it: a low surrogate after a high one
// stands for the folded code point of the pair, every other unit for its own folding (ASCII without
// the table).
char32_t foldedAt(const QChar *text, qsizetype index) {
    const char16_t unit = text[index].unicode();
    if (unit < 0x80)
        return unit >= u'A' && unit <= u'Z' ? char32_t(unit + (u'a' - u'A')) : char32_t(unit);
    if (QChar::isLowSurrogate(unit) && index > 0 && text[index - 1].isHighSurrogate())
        return QChar::toCaseFolded(QChar::surrogateToUcs4(text[index - 1].unicode(), unit));
    return QChar::toCaseFolded(char32_t(unit));
}

} // namespace

CaseInsensitiveFinder::CaseInsensitiveFinder(QStringView needle) {
    folded_.reserve(needle.size());
    for (qsizetype index = 0; index < needle.size(); ++index)
        folded_.append(foldedAt(needle.data(), index));
    const qsizetype length = folded_.size();
    shift_.fill(length);
    for (qsizetype index = 0; index + 1 < length; ++index)
        shift_[folded_.at(index) & 0xff] = length - 1 - index;
}

bool CaseInsensitiveFinder::isFoundIn(QStringView text) const {
    const qsizetype length = folded_.size();
    if (length == 0)
        return true;
    const QChar *units = text.data();
    const char32_t last = folded_.at(length - 1);
    for (qsizetype start = 0; start + length <= text.size();) {
        const char32_t under = foldedAt(units, start + length - 1);
        if (under == last) {
            qsizetype matched = length - 1;
            while (matched > 0 && foldedAt(units, start + matched - 1) == folded_.at(matched - 1))
                --matched;
            if (matched == 0)
                return true;
        }
        start += shift_[under & 0xff];
    }
    return false;
}

} // namespace Vantrel
