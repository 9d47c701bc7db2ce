#pragma once
// Whether a text holds a needle, ignoring case as QString::contains(needle, Qt::CaseInsensitive)
// does (Unicode case folding, no locale), but much faster on long texts: the needle is folded once.
// A needle that starts and ends with characters of ASCII (nearly every search typed) is looked for by
// its two ends eight text units at a time, the few units that fold to those characters compared as
// they are, and only where both ends fit is the rest folded and compared; any other needle goes
// through a Horspool search that skips through the text by the folded needle's length. The
// history's search runs it over every message of every listed conversation, so the cost of a miss is
// what a user waits for. Any thread; one finder may be used from several at once.
#include <QList>
#include <QString>
#include <QStringView>

#include <array>

namespace Vantrel {

class CaseInsensitiveFinder {
public:
    explicit CaseInsensitiveFinder(QStringView needle);

    // An empty needle is found in every text.
    bool isFoundIn(QStringView text) const;

    // The text units, surrogates aside, that fold to the ASCII character c (c itself among them),
    // at most four; the rest of the array repeats the first.
    using FoldingUnits = std::array<char16_t, 4>;
    static FoldingUnits unitsFoldingTo(char16_t c);

private:
    bool scanEnds(const QChar *text, qsizetype size) const;
    bool horspool(const QChar *text, qsizetype size) const;
    bool matchesAt(const QChar *text, qsizetype start) const;

    // The needle's units folded as QString folds them when it compares ignoring case.
    QList<char32_t> folded_;
    // Whether both ends of the folded needle are ASCII, and the units that fold to each end.
    bool asciiEnds_ = false;
    FoldingUnits first_{};
    FoldingUnits last_{};
    // How far the search may move on when the text's folded unit under the needle's last one has these
    // low eight bits (the smallest move of all units that share them).
    std::array<qsizetype, 256> shift_{};
};

} // namespace Vantrel
