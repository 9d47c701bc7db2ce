/*
 * Builds the suggestions, their sizes and their entrance times, and lets one tap through per list.
 * SuggestionTaps shuts itself at the first valid tap and stays shut until reset, so reset must
 * accompany each new list.
 */
#include "Vantrel/UI/MessageInput/SuggestionStrip.h"

#include <QUuid>

#include <algorithm>

namespace Vantrel {

QList<Suggestion> suggestionsFrom(const QStringList &texts) {
    QList<Suggestion> suggestions;
    suggestions.reserve(texts.size());
    for (const QString &text : texts)
        suggestions.append({QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(), text});
    return suggestions;
}

namespace SuggestionLayout {

double offeredWidth(double stripWidth) {
    // A strip of 360 offers 240; from 450 up the result stays at 300.
    return std::min(stripWidth / 1.5, maxWidth);
}

double buttonWidth(double fittedWidth) {
    return std::max(fittedWidth, minWidth);
}

std::chrono::milliseconds entranceDelay(int view) {
    return std::chrono::milliseconds(100 * view);
}

QList<EntranceStep> entranceSchedule(int suggestionCount, bool hapticsAllowed) {
    using std::chrono::milliseconds;
    QList<EntranceStep> steps;
    // The bound is inclusive because the close button is view 0: two suggestions give delays of 0,
    // 100 and 200 ms and impacts at 0, 90 and 180 ms.
    for (int k = 0; k <= std::max(suggestionCount, 0); ++k)
        steps.append(
            {milliseconds(100 * k), hapticsAllowed ? std::optional(milliseconds(90 * k)) : std::nullopt});
    return steps;
}

} // namespace SuggestionLayout

SuggestionTaps::SuggestionTaps(Tracker track)
    : track_(std::move(track)) {}

std::optional<Suggestion> SuggestionTaps::tap(const QList<Suggestion> &suggestions, int index) {
    // An index outside the list returns before accepted_ is set, so it does not use up the one
    // tap.
    if (accepted_ || index < 0 || index >= suggestions.size())
        return std::nullopt;
    accepted_ = true;
    track_(Analytics::AnalyticsEvent::thread(Analytics::ThreadEvent::acceptSuggestion),
           Analytics::AnalyticsProperties{{QStringLiteral("index"), index}});
    return suggestions.at(index);
}

void SuggestionTaps::closed() {
    track_(Analytics::AnalyticsEvent::thread(Analytics::ThreadEvent::clearSuggestions), std::nullopt);
}

} // namespace Vantrel
