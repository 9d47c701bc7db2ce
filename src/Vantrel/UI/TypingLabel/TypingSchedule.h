#pragma once
// The timing and the geometry of the typing greeting, apart from any drawing: when each unit of a
// typing appears and how far its spring has come, how fast a deletion takes units away, the pause
// between the two, and the caret's size and gap for a font. Times of a typing are seconds from its
// start; a deletion works in whole milliseconds, as its steps are sleeps on the clock. Any thread.
#include <QFont>

#include <chrono>

namespace Vantrel {

struct CaretMetrics {
    // The caret is a disc 1.4 times the font's cap height across, standing 0.08 of that after the
    // last unit.
    qreal diameter = 0;
    qreal gap = 0;

    static CaretMetrics of(const QFont &font);
};

struct TypingSchedule {
    // Between the end of a deletion and the typing of the new text.
    static constexpr std::chrono::milliseconds pause{400};
    static constexpr double typingSeconds = 0.6;
    static constexpr double defaultDeletionSeconds = 0.3;
    // How much smaller and lower (in unit heights) the units still to come wait.
    static constexpr double waitingScale = 0.9;
    static constexpr double waitingDrop = 0.05;

    int units = 0;
    // U: the time of one unit, the whole duration shared out (one unit's worth for an empty text).
    double unitSeconds = 0;

    static TypingSchedule typing(int units, double seconds = typingSeconds);
    // When unit i starts to appear.
    double startOf(int i) const { return unitSeconds * i; }
    // How far unit i has come at t seconds after the start: 0 before its start, then a critically
    // damped spring that settles within U, exactly 1 from U on.
    double progress(int i, double t) const;
};

struct DeletionSchedule {
    int units = 0;
    // I: ⌊⌊1000·d⌋ / max(n, 1)⌋ milliseconds between two units.
    std::chrono::milliseconds interval{0};

    static DeletionSchedule of(int units, double seconds = TypingSchedule::defaultDeletionSeconds);
    // Each removed unit animates for five intervals.
    std::chrono::milliseconds animation() const { return interval * 5; }
    // The completion follows the last unit's interval; at once without units.
    std::chrono::milliseconds completion() const { return interval * units; }
};

// The position of a critically damped spring (damping ratio 1, starting at rest) that settles in
// duration, at time t, from 0 to 1; 1 from duration on.
double criticallyDampedSpring(double t, double duration);

} // namespace Vantrel
