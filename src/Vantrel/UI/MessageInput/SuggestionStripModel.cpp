#include "Vantrel/UI/MessageInput/SuggestionStripModel.h"

namespace Vantrel {

SuggestionStripModel::SuggestionStripModel(SuggestionTaps::Tracker track, QObject *parent)
    : QObject(parent)
    , taps_(std::move(track)) {}

QStringList SuggestionStripModel::texts() const {
    QStringList result;
    for (const Suggestion &suggestion : suggestions_)
        result << suggestion.value;
    return result;
}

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
}

void SuggestionStripModel::tap(int index) {
    if (const auto suggestion = taps_.tap(suggestions_, index))
        emit submitted(suggestion->value);
}

void SuggestionStripModel::close() {
    taps_.closed();
}

void SuggestionStripModel::closeFinished() {
    suggestions_.clear();
    emit suggestionsChanged();
    emit closed();
}

} // namespace Vantrel
