#pragma once
// What the typing greeting shows over time: the text typed last and its units, how many of them a
// deletion has taken away, and the time since the typing began, which the label turns into each
// unit's spring. A new greeting deletes the shown text from the end (one unit per interval, a tap
// each), waits the pause and types; a greeting that comes while that runs needs no second run: the
// running one always types the latest greeting when its pause ends, so the label ends on the
// current greeting whatever came in between. A greeting equal to the typed text starts nothing.
// All time goes through the clock; the taps are skipped while something covers the label.
// Main thread.
#include "Platform/Async/Clock.h"
#include "Platform/Async/TaskHandle.h"
#include "Platform/Haptics/HapticEngineType.h"
#include "Vantrel/UI/TypingLabel/TextUnits.h"
#include "Vantrel/UI/TypingLabel/TypingSchedule.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

namespace Vantrel {

class TypingGreeting : public QObject {
    Q_OBJECT

public:
    struct Dependencies {
        std::shared_ptr<Platform::Clock> clock;
        // The label's own engine.
        std::shared_ptr<Platform::Haptics::HapticEngineType> haptics;
        // A uniformly random number in [0, 1).
        std::function<double()> random;
    };

    TypingGreeting(Dependencies dependencies, QFont font, qreal width, QObject *parent = nullptr);

    // The label's wish: show greeting, deleting the old text over deletionSeconds.
    void setGreeting(const QString &greeting,
                     double deletionSeconds = TypingSchedule::defaultDeletionSeconds);
    // While set (a modal page over the label), no taps are played.
    void setCovered(bool covered) { covered_ = covered; }

    QString typedText() const { return typedText_; }
    const QList<TextUnit> &units() const { return units_; }
    const TypingSchedule &typing() const { return typing_; }
    // How many units, from the end, a deletion has taken away.
    int removed() const { return removed_; }
    // The interval of the deletion under way (its units animate five of them).
    const DeletionSchedule &deletion() const { return deletion_; }
    // Seconds since the current typing began, by the clock.
    double typingElapsed() const;
    const CaretMetrics &caret() const { return caret_; }

signals:
    // A new text's units replace the old ones; its typing begins now.
    void typingStarted();
    // The last unit still shown was taken away (removed() grew).
    void unitRemoved();

private:
    static QCoro::Task<void> run(QPointer<TypingGreeting> self, std::stop_token stop,
                                 Platform::TaskSlot::Generation generation, double deletionSeconds);
    static QCoro::Task<void> tapWhileTyping(QPointer<TypingGreeting> self, std::stop_token stop);
    void type();
    void tap(bool typing);

    Dependencies dependencies_;
    QFont font_;
    qreal width_;
    CaretMetrics caret_;
    QString typedText_ = QStringLiteral(" ");
    QString latest_ = QStringLiteral(" ");
    QList<TextUnit> units_;
    TypingSchedule typing_;
    DeletionSchedule deletion_;
    int removed_ = 0;
    QDateTime typingStart_;
    bool covered_ = false;
    Platform::TaskSlot chain_;
    Platform::TaskSlot taps_;
};

} // namespace Vantrel
