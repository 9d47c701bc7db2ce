#pragma once
// What the line breaker meets in a text: tests of long unbroken runs check how far it has to read
// ahead for a break.
#include <QString>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace TestSupport {

// The longest stretch of a text without a break opportunity: how far the line breaker reads ahead
// for the next break.
inline qsizetype longestUnbroken(const QString &text) {
    QTextBoundaryFinder lines(QTextBoundaryFinder::Line, text);
    qsizetype longest = 0, from = 0;
    for (qsizetype at = lines.toNextBoundary(); at >= 0; at = lines.toNextBoundary()) {
        longest = std::max(longest, at - from);
        from = at;
    }
    return longest;
}

} // namespace TestSupport
