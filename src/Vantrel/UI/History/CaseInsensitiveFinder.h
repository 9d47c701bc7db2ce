#pragma once
// Whether a text holds a needle, ignoring case as QString::contains(needle, Qt::CaseInsensitive)
// does (Unicode case folding, no locale), but much faster on long texts: the needle is folded once.
// A needle that starts and ends with characters of ASCII (nearly every search typed) is looked for by
// its two ends eight text units at a time, the few units that fold to those characters compared as
// they are (a letter's two cases by one comparison), and only where both ends fit is the rest folded
// and compared; any other needle goes through a Horspool search that skips through the text by the
// folded needle's length. The history's search runs it over every message of every listed
// conversation, so the cost of a miss is what a user waits for. Any thread; one finder may be used
// from several at once.
#include <QList>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>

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
    // The units that fold to one ASCII end of the needle, in the form the scan compares eight at once:
    // a unit u is one of them when (u | caseBit) == folded (a letter in either case) or u == other
    // (the one unit outside ASCII that folds to it, if any, else the folded character again).
    struct EndUnits {
        char16_t caseBit = 0;
        char16_t folded = 0;
        char16_t other = 0;
    };
    // None if more than one unit outside ASCII folded to c (Qt's folding has none such).
    static std::optional<EndUnits> endUnits(char16_t c);

    bool scanEnds(const QChar *text, qsizetype size) const;
    bool horspool(const QChar *text, qsizetype size) const;
    bool matchesAt(const QChar *text, qsizetype start) const;

    // The needle's units folded as QString folds them when it compares ignoring case.
    QList<char32_t> folded_;
    // Whether both ends of the folded needle are ASCII, and the units that fold to each end.
    bool asciiEnds_ = false;
    EndUnits first_{};
    EndUnits last_{};
    // How far the search may move on when the text's folded unit under the needle's last one has these
    // low eight bits (the smallest move of all units that share them).
    std::array<qsizetype, 256> shift_{};
};

} // namespace Vantrel
