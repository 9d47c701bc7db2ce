#pragma once
// Whether a text holds a needle, ignoring case as QString::contains(needle, Qt::CaseInsensitive)
// does (Unicode case folding, no locale), but much faster on long texts: the needle is folded once,
// and a Horspool search skips through the text by the folded needle's length. The history's search
// runs it over every message of every listed conversation, so the cost of a miss is what a user
// waits for. Any thread; one finder may be used from several at once.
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

private:
    // The needle's units folded as QString folds them when it compares ignoring case.
    QList<char32_t> folded_;
    // How far the search may move on when the text's folded unit under the needle's last one has these
    // low eight bits (the smallest move of all units that share them).
    std::array<qsizetype, 256> shift_{};
};

} // namespace Vantrel
