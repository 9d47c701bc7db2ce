/*
 * Holds the strip's own list between the owner's setSuggestions and the view's closeFinished. A
 * tap goes through SuggestionTaps and comes out as submitted, with the list left in place. Closing
 * takes two calls, close at the press and closeFinished after the exit.
 */
#include "Vantrel/UI/MessageInput/SuggestionStripModel.h"

#include <QTimer>

namespace Vantrel {

SuggestionStripModel::SuggestionStripModel(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , haptics_(std::move(dependencies.haptics))
    , taps_(std::move(dependencies.track)) {}

QStringList SuggestionStripModel::texts() const {
    QStringList result;
    for (const Suggestion &suggestion : suggestions_)
        result << suggestion.value;
    return result;
}

// Same order as texts(), so one index serves both lists and tap().
QStringList SuggestionStripModel::ids() const {
    QStringList result;
    for (const Suggestion &suggestion : suggestions_)
        result << suggestion.id;
    return result;
}

void SuggestionStripModel::setSuggestions(const QStringList &texts) {
    suggestions_ = suggestionsFrom(texts);
    taps_.reset();
    emit suggestionsChanged();
    // An empty list hides the strip: nothing comes in to be felt.
    if (!haptics_ || suggestions_.isEmpty())
        return;
    // The timers belong to the strip: impacts still due when it goes do not play.
    for (const auto &step :
         SuggestionLayout::entranceSchedule(int(suggestions_.size()), haptics_->canPlayHaptics()))
        if (step.impact)
            QTimer::singleShot(*step.impact, this, [this] { haptics_->softImpactOccurred(); });
}

void SuggestionStripModel::tap(int index) {
    if (const auto suggestion = taps_.tap(suggestions_, index))
        emit submitted(suggestion->value);
}

// Sends the event only; the list stays so that the view still has suggestions to draw while it
// leaves.
void SuggestionStripModel::close() {
    taps_.closed();
}

void SuggestionStripModel::closeFinished() {
    // The list is emptied before either signal, so handlers of closed already find the strip
    // empty.
    suggestions_.clear();
    emit suggestionsChanged();
    emit closed();
}

} // namespace Vantrel
