#include "Vantrel/ConversationObservers/TypingHaptics.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <cstring>
#include <vector>

namespace Vantrel::TypingHaptics {

namespace {

// Beyond this many character pairs a changed middle counts as all new: the answer only needs to know
// whether 10 characters arrived, and such a rewrite (of a long shown text) is a burst anyway.
constexpr qsizetype maxComparedPairs = qsizetype(1) << 20;
// The growth that taps at full strength, and the length range over which taps fade out.
constexpr double fullGrowth = 10;
constexpr double fadeEnd = 2000;
constexpr double fadeLength = 1800;
// Code units handed to the boundary finder at once when counting characters.
constexpr qsizetype graphemeWindow = 1024;
// Longer than any character met in practice (the longest emoji sequences have about 30 units).
constexpr qsizetype graphemeWindowMargin = 64;

std::vector<QStringView> graphemes(QStringView text) {
    std::vector<QStringView> result;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    qsizetype start = 0;
    for (auto end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
        result.push_back(text.sliced(start, end - start));
        start = end;
    }
    return result;
}

qsizetype longestCommonSubsequence(const std::vector<QStringView> &a, const std::vector<QStringView> &b) {
    std::vector<qsizetype> row(b.size() + 1, 0);
    for (const auto &x : a) {
        qsizetype diagonal = 0;
        for (size_t j = 1; j <= b.size(); ++j) {
            const qsizetype above = row[j];
            row[j] = x == b[j - 1] ? diagonal + 1 : std::max(row[j], row[j - 1]);
            diagonal = above;
        }
    }
    return row.back();
}

} // namespace

double smoothstep(double t) {
    t = std::clamp(t, 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

qsizetype graphemeCount(QStringView text, qsizetype cap) {
    // The finder analyses all the text it is given up front, so it is given a window at a time. A
    // window that ends inside the text may cut its last character, which the finder would then see
    // in pieces: the boundaries within the window's last units are left to the next window, which
    // starts at the last boundary before them.
    qsizetype count = 0;
    qsizetype start = 0;
    while (start < text.size() && count < cap) {
        const QStringView window = text.sliced(start, std::min(graphemeWindow, text.size() - start));
        const bool last = start + window.size() == text.size();
        const qsizetype limit = last ? window.size() : window.size() - graphemeWindowMargin;
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, window.data(), window.size());
        qsizetype counted = 0;
        for (auto end = finder.toNextBoundary(); end != -1 && end <= limit && count < cap;
             end = finder.toNextBoundary()) {
            ++count;
            counted = end;
        }
        // A character longer than the margin: counted as one, the window moves past it.
        start += counted > 0 ? counted : window.size();
        if (counted == 0)
            ++count;
    }
    return std::min(count, cap);
}

qsizetype insertedCharacters(QStringView before, QStringView after, qsizetype cap) {
    const qsizetype shorter = std::min(before.size(), after.size());
    qsizetype prefix = 0;
    // Whole blocks by memory compare, then the rest unit by unit.
    constexpr qsizetype block = 64;
    while (prefix + block <= shorter &&
           std::memcmp(before.data() + prefix, after.data() + prefix, block * sizeof(QChar)) == 0)
        prefix += block;
    while (prefix < shorter && before[prefix] == after[prefix])
        ++prefix;
    qsizetype suffix = 0;
    while (suffix + block <= shorter - prefix &&
           std::memcmp(before.data() + before.size() - suffix - block,
                       after.data() + after.size() - suffix - block, block * sizeof(QChar)) == 0)
        suffix += block;
    while (suffix < shorter - prefix &&
           before[before.size() - suffix - 1] == after[after.size() - suffix - 1])
        ++suffix;
    // A cut inside a character (a surrogate pair, a combining mark) would count half of it apart.
    while (prefix > 0 && prefix < after.size() &&
           (after[prefix].isLowSurrogate() || after[prefix].category() == QChar::Mark_NonSpacing))
        --prefix;
    const QStringView removed = before.sliced(prefix, before.size() - prefix - suffix);
    const QStringView added = after.sliced(prefix, after.size() - prefix - suffix);
    if (removed.isEmpty() || added.isEmpty())
        return graphemeCount(added, cap);
    if (removed.size() * added.size() > maxComparedPairs)
        return graphemeCount(added, cap);
    const auto from = graphemes(removed);
    const auto to = graphemes(added);
    return std::min<qsizetype>(cap, qsizetype(to.size()) - longestCommonSubsequence(from, to));
}

std::optional<double> intensity(QStringView before, QStringView after, QStringView fullText) {
    const auto inserted = insertedCharacters(before, after, qsizetype(fullGrowth));
    if (inserted == 0)
        return std::nullopt;
    const auto length = graphemeCount(fullText, qsizetype(fadeEnd));
    return smoothstep(double(inserted) / fullGrowth) * smoothstep((fadeEnd - double(length)) / fadeLength);
}

} // namespace Vantrel::TypingHaptics
