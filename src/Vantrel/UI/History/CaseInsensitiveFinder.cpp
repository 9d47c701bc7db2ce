#include "Vantrel/UI/History/CaseInsensitiveFinder.h"

#include <cstdint>
#include <cstring>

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

// Eight text units side by side; the compiler keeps them in one vector register (SSE2 on x86-64,
// NEON on ARM). A comparison gives all ones in each unit where it holds.
using Units = std::uint16_t __attribute__((vector_size(16)));
constexpr qsizetype unitsPerStep = qsizetype(sizeof(Units) / sizeof(std::uint16_t));

Units loadUnits(const QChar *text) {
    Units units;
    std::memcpy(&units, text, sizeof units);
    return units;
}

// All ones where a unit is one of the four.
Units isAnyOf(Units units, const CaseInsensitiveFinder::FoldingUnits &of) {
    return Units((units == of[0]) | (units == of[1]) | (units == of[2]) | (units == of[3]));
}

bool anySet(Units units) {
    std::uint64_t halves[2];
    std::memcpy(halves, &units, sizeof halves);
    return (halves[0] | halves[1]) != 0;
}

} // namespace

CaseInsensitiveFinder::FoldingUnits CaseInsensitiveFinder::unitsFoldingTo(char16_t c) {
    // Folding maps only two units outside ASCII into it (the long s and the Kelvin sign), and no
    // character outside the basic plane: the table is read from Qt's own folding once.
    static const std::array<FoldingUnits, 0x80> table = [] {
        std::array<FoldingUnits, 0x80> units{};
        std::array<int, 0x80> counts{};
        for (char32_t unit = 0; unit <= 0xffff; ++unit) {
            if (QChar::isSurrogate(unit))
                continue;
            const char32_t folded = QChar::toCaseFolded(unit);
            if (folded >= 0x80 || counts[folded] == 4)
                continue;
            units[folded][counts[folded]++] = char16_t(unit);
        }
        for (std::size_t c = 0; c < units.size(); ++c)
            for (int slot = counts[c]; slot < 4; ++slot)
                units[c][slot] = units[c][0];
        return units;
    }();
    return table.at(c);
}

CaseInsensitiveFinder::CaseInsensitiveFinder(QStringView needle) {
    folded_.reserve(needle.size());
    for (qsizetype index = 0; index < needle.size(); ++index)
        folded_.append(foldedAt(needle.data(), index));
    const qsizetype length = folded_.size();
    asciiEnds_ = length > 0 && folded_.first() < 0x80 && folded_.last() < 0x80;
    if (asciiEnds_) {
        first_ = unitsFoldingTo(char16_t(folded_.first()));
        last_ = unitsFoldingTo(char16_t(folded_.last()));
        return;
    }
    shift_.fill(length);
    for (qsizetype index = 0; index + 1 < length; ++index)
        shift_[folded_.at(index) & 0xff] = length - 1 - index;
}

bool CaseInsensitiveFinder::isFoundIn(QStringView text) const {
    if (folded_.isEmpty())
        return true;
    if (text.size() < folded_.size())
        return false;
    return asciiEnds_ ? scanEnds(text.data(), text.size()) : horspool(text.data(), text.size());
}

bool CaseInsensitiveFinder::matchesAt(const QChar *text, qsizetype start) const {
    for (qsizetype index = 0; index < folded_.size(); ++index) {
        if (foldedAt(text, start + index) != folded_.at(index))
            return false;
    }
    return true;
}

bool CaseInsensitiveFinder::scanEnds(const QChar *text, qsizetype size) const {
    const qsizetype lastOffset = folded_.size() - 1;
    // Every start from which the needle still fits.
    const qsizetype starts = size - lastOffset;
    qsizetype start = 0;
    for (; start + unitsPerStep <= starts; start += unitsPerStep) {
        const Units candidates =
            isAnyOf(loadUnits(text + start), first_) & isAnyOf(loadUnits(text + start + lastOffset), last_);
        if (!anySet(candidates))
            continue;
        for (qsizetype lane = 0; lane < unitsPerStep; ++lane) {
            if (candidates[lane] != 0 && matchesAt(text, start + lane))
                return true;
        }
    }
    for (; start < starts; ++start) {
        if (matchesAt(text, start))
            return true;
    }
    return false;
}

bool CaseInsensitiveFinder::horspool(const QChar *text, qsizetype size) const {
    const qsizetype length = folded_.size();
    const char32_t last = folded_.at(length - 1);
    for (qsizetype start = 0; start + length <= size;) {
        const char32_t under = foldedAt(text, start + length - 1);
        if (under == last) {
            qsizetype matched = length - 1;
            while (matched > 0 && foldedAt(text, start + matched - 1) == folded_.at(matched - 1))
                --matched;
            if (matched == 0)
                return true;
        }
        start += shift_[under & 0xff];
    }
    return false;
}

} // namespace Vantrel
