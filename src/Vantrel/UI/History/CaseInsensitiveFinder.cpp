#include "Vantrel/UI/History/CaseInsensitiveFinder.h"

#include <algorithm>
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

Units splat(char16_t unit) {
    return Units{} + unit;
}

// The end's units side by side, made once per scan.
struct EndVectors {
    Units caseBit;
    Units folded;
    Units other;
};

// All ones where a unit is one of the end's units.
Units isEnd(Units units, const EndVectors &end) {
    return Units(((units | end.caseBit) == end.folded) | (units == end.other));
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

std::optional<CaseInsensitiveFinder::EndUnits> CaseInsensitiveFinder::endUnits(char16_t c) {
    const FoldingUnits units = unitsFoldingTo(c);
    EndUnits end{0, c, c};
    // A letter's two cases differ in the bit 0x20 alone.
    const auto holds = [&units](char16_t unit) {
        return std::find(units.begin(), units.end(), unit) != units.end();
    };
    if (holds(c ^ 0x20)) {
        end.caseBit = 0x20;
        end.folded = c | 0x20;
    }
    for (const char16_t unit : units) {
        if ((unit | end.caseBit) == end.folded || unit == end.other)
            continue;
        if (end.other != c)
            return std::nullopt; // a second unit from outside ASCII: Qt's folding has none
        end.other = unit;
    }
    return end;
}

CaseInsensitiveFinder::CaseInsensitiveFinder(QStringView needle) {
    folded_.reserve(needle.size());
    for (qsizetype index = 0; index < needle.size(); ++index)
        folded_.append(foldedAt(needle.data(), index));
    const qsizetype length = folded_.size();
    if (length > 0 && folded_.first() < 0x80 && folded_.last() < 0x80) {
        const auto first = endUnits(char16_t(folded_.first()));
        const auto last = endUnits(char16_t(folded_.last()));
        asciiEnds_ = first && last;
        if (asciiEnds_) {
            first_ = *first;
            last_ = *last;
            return;
        }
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
    // Kept in registers for the whole scan.
    const EndVectors first{splat(first_.caseBit), splat(first_.folded), splat(first_.other)};
    const EndVectors last{splat(last_.caseBit), splat(last_.folded), splat(last_.other)};
    const auto candidatesAt = [&](qsizetype at) {
        return Units(isEnd(loadUnits(text + at), first) & isEnd(loadUnits(text + at + lastOffset), last));
    };
    const auto matchesIn = [&](Units candidates, qsizetype at) {
        for (qsizetype lane = 0; lane < unitsPerStep; ++lane) {
            if (candidates[lane] != 0 && matchesAt(text, at + lane))
                return true;
        }
        return false;
    };
    qsizetype start = 0;
    // Two steps at a time: one test of both is enough where neither has a candidate, nearly everywhere.
    for (; start + 2 * unitsPerStep <= starts; start += 2 * unitsPerStep) {
        const Units low = candidatesAt(start);
        const Units high = candidatesAt(start + unitsPerStep);
        if (anySet(Units(low | high)) && (matchesIn(low, start) || matchesIn(high, start + unitsPerStep)))
            return true;
    }
    for (; start + unitsPerStep <= starts; start += unitsPerStep) {
        if (matchesIn(candidatesAt(start), start))
            return true;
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
