#pragma once
// The follow-up suggestions above the composer, as data: suggestions with fresh ids, the buttons'
// widths, the entrance schedule, and the taps, of which the strip acts on the first only (a
// double click would otherwise send the prompt twice). Main thread.
#include "Analytics/AnalyticsEvent.h"
#include "Analytics/AnalyticsProperties.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

namespace Vantrel {

struct Suggestion {
    QString id;
    QString value;
    bool operator==(const Suggestion &) const = default;
};

// Each text as a suggestion with an id of its own, new on every call.
QList<Suggestion> suggestionsFrom(const QStringList &texts);

namespace SuggestionLayout {

inline constexpr double maxWidth = 300;
inline constexpr double minWidth = 80;
inline constexpr double entranceOffset = 20;
inline constexpr std::chrono::milliseconds entranceDuration{1000};
inline constexpr std::chrono::milliseconds closeDuration{350};
inline constexpr double closeDrop = 8;

// The width a button is given before it sizes itself: two thirds of the strip, at most 300.
double offeredWidth(double stripWidth);
// The width it keeps after sizing itself: at least 80.
double buttonWidth(double fittedWidth);

// When view k starts to come in: 0.1 s after the one before it.
std::chrono::milliseconds entranceDelay(int view);

// One view's entrance: the close button is view 0, suggestion j is view j + 1.
struct EntranceStep {
    std::chrono::milliseconds delay;
    // A soft impact this long after the reload, when haptics could play at that moment.
    std::optional<std::chrono::milliseconds> impact;
    bool operator==(const EntranceStep &) const = default;
};
QList<EntranceStep> entranceSchedule(int suggestionCount, bool hapticsAllowed);

} // namespace SuggestionLayout

class SuggestionTaps {
public:
    using Tracker = std::function<void(const Analytics::AnalyticsEvent &,
                                       const std::optional<Analytics::AnalyticsProperties> &)>;

    // Its events go to track.
    explicit SuggestionTaps(Tracker track);

    // A new list: taps count again.
    void reset() { accepted_ = false; }
    // The suggestion to submit for a tap at index, with its event sent; nothing after the first tap
    // or for an index outside the list.
    std::optional<Suggestion> tap(const QList<Suggestion> &suggestions, int index);
    // The close button's event.
    void closed();

private:
    Tracker track_;
    bool accepted_ = false;
};

} // namespace Vantrel
