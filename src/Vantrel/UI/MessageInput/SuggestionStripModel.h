#pragma once
// The suggestions strip's model: its own copy of the follow-up prompts (each with a fresh id), the
// entrance schedule for them with its soft impacts, the first tap (its index to analytics, then
// submitted) and the close (its event; once the strip's 0.35 s exit has run, the local list goes,
// while the owner's view model keeps its suggestions). Main thread.
#include "Platform/Haptics/HapticEngineType.h"
#include "Vantrel/UI/MessageInput/SuggestionStrip.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace Vantrel {

class SuggestionStripModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made with the message list")
    Q_PROPERTY(QStringList texts READ texts NOTIFY suggestionsChanged)
    Q_PROPERTY(QStringList ids READ ids NOTIFY suggestionsChanged)
    Q_PROPERTY(int closeMs READ closeMs CONSTANT)

public:
    struct Dependencies {
        // Plays the entrance's impacts; none without one.
        std::shared_ptr<Platform::Haptics::HapticEngineType> haptics;
        // By default the process-wide analytics.
        SuggestionTaps::Tracker track;
    };

    explicit SuggestionStripModel(Dependencies dependencies = {}, QObject *parent = nullptr);

    QStringList texts() const;
    QStringList ids() const;
    int closeMs() const { return int(SuggestionLayout::closeDuration.count()); }

    // A new list from the owner: fresh ids, and taps count again. As its views come in, one soft
    // impact per view at k x 90 ms, when haptics can play at the time of the list and it is not empty.
    Q_INVOKABLE void setSuggestions(const QStringList &texts);
    Q_INVOKABLE void tap(int index);
    Q_INVOKABLE void close();
    Q_INVOKABLE void closeFinished();
    Q_INVOKABLE double offeredWidth(double stripWidth) const {
        return SuggestionLayout::offeredWidth(stripWidth);
    }
    Q_INVOKABLE double buttonWidth(double fittedWidth) const {
        return SuggestionLayout::buttonWidth(fittedWidth);
    }
    // Delay of view k (the close button is 0) in milliseconds.
    Q_INVOKABLE int entranceDelay(int view) const {
        return int(SuggestionLayout::entranceDelay(view).count());
    }

signals:
    void suggestionsChanged();
    void submitted(const QString &text);
    void closed();

private:
    std::shared_ptr<Platform::Haptics::HapticEngineType> haptics_;
    SuggestionTaps taps_;
    QList<Suggestion> suggestions_;
};

} // namespace Vantrel
