#pragma once
// How strong a typing tap is when a reply grows: stronger the more characters arrived (full from 10
// on), fading as the reply gets long (full up to 200 characters, none from 2000 on). Called on every
// streamed event, so it never scans the whole text: the common prefix and suffix of the two texts are
// skipped by a memory compare, and characters are counted only as far as the answer depends on them.
// Characters are user-perceived characters (grapheme clusters). Any thread.
#include <QString>
#include <QStringView>

#include <optional>

namespace Vantrel::TypingHaptics {

// s(t) = t^2 (3 - 2t) of t clamped to [0, 1].
double smoothstep(double t);

// The grapheme clusters of text, counting stops at cap.
qsizetype graphemeCount(QStringView text, qsizetype cap);

// The number of characters inserted from before to after in a minimal edit, counted up to cap: the
// length of what differs in after, less what it keeps of what differs in before.
qsizetype insertedCharacters(QStringView before, QStringView after, qsizetype cap);

// The tap for the growth of a message's shown text from before to after, fullText being the
// message's text; none when nothing was inserted (then nothing plays).
std::optional<double> intensity(QStringView before, QStringView after, QStringView fullText);

} // namespace Vantrel::TypingHaptics
