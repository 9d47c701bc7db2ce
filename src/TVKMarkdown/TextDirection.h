#pragma once
// Text direction by the first strong character (Unicode bidirectional classes).
#include "TVKMarkdown/MarkdownResult.h"

#include <QStringView>

#include <optional>

namespace TVKMarkdown {

// True when the first character of class R, AL, RLE, RLO or RLI comes before any of class L, LRE,
// LRO or LRI; false for a text without such a character.
bool isRightToLeft(QStringView text);

// The direction of the first strong character (true: right to left), or nothing when the text holds
// none: for a text read in pieces, where the next piece decides.
std::optional<bool> strongDirection(QStringView text);

// The direction of the first text item of a list (false when there is none).
bool firstTextIsRightToLeft(const MarkdownItems &items);

} // namespace TVKMarkdown
