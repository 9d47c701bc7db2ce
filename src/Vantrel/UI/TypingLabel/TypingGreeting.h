#pragma once
// What the typing greeting shows over time: the text typed last and its units, how many of them a
// deletion has taken away, and the time since the typing began, which the label turns into each
// unit's spring. A new greeting deletes the shown text from the end (one unit per interval, a tap
// each), waits the pause and types; a greeting that comes while that runs needs no second run: the
// running one always types the latest greeting when its pause ends, so the label ends on the
// current greeting whatever came in between. A greeting equal to the typed text starts nothing.
// All time goes through the clock, the drawing's too: the view asks each frame how far every unit
// has come (typing in, or shrinking away), so a clock that stands still gives a still picture.
// The taps are skipped while something covers the label. Main thread.
#include "Platform/Async/Clock.h"
#include "Platform/Async/TaskHandle.h"
#include "Platform/Container/Container.h"
#include "Platform/Haptics/HapticEngineType.h"
#include "Platform/Reactive/Subscription.h"
#include "Vantrel/UI/MessageList/CursorEvents.h"
#include "Vantrel/UI/TypingLabel/TextUnits.h"
#include "Vantrel/UI/TypingLabel/TypingSchedule.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

namespace Vantrel {

// Makes a haptic engine of the label's own (not the shared one) over the app's switches.
using TypingHapticsFactory = std::function<std::shared_ptr<Platform::Haptics::HapticEngineType>()>;
inline constexpr Platform::Key<TypingHapticsFactory> typingHapticsKey{"typingHaptics"};

class TypingGreeting : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the view model of its screen")
    // The units of the typed text (text, x, y, width, height), laid out in layoutWidth.
    Q_PROPERTY(QVariantList units READ unitList NOTIFY unitsChanged)
    Q_PROPERTY(QString typedText READ typedText NOTIFY typingStarted)
    Q_PROPERTY(int removed READ removed NOTIFY unitRemoved)
    Q_PROPERTY(qreal caretDiameter READ caretDiameter NOTIFY fontChanged)
    Q_PROPERTY(qreal caretGap READ caretGap NOTIFY fontChanged)
    // How much smaller and lower (in unit heights) the units still to come wait.
    Q_PROPERTY(double waitingScale READ waitingScale CONSTANT)
    Q_PROPERTY(double waitingDrop READ waitingDrop CONSTANT)
    // The semibold system font; the view sets its size. A change applies from the next typing on;
    // a new width lays the units out again at once.
    Q_PROPERTY(QFont font READ font NOTIFY fontChanged)
    Q_PROPERTY(int pixelSize READ pixelSize WRITE setPixelSize NOTIFY fontChanged)
    Q_PROPERTY(qreal layoutWidth READ layoutWidth WRITE setLayoutWidth NOTIFY layoutWidthChanged)
    Q_PROPERTY(bool covered READ covered WRITE setCovered NOTIFY coveredChanged)

public:
    struct Dependencies {
        std::shared_ptr<Platform::Clock> clock;
        // The label's own engine.
        std::shared_ptr<Platform::Haptics::HapticEngineType> haptics;
        // A uniformly random number in [0, 1).
        std::function<double()> random;
        // Where a new reply's typing indicator appeared; none for a label whose caret stays.
        std::shared_ptr<CursorEvents> cursorEvents;

        // The label's engine is a new one; withCursorEvents for the label that flies its caret.
        static Dependencies resolve(Platform::Container &container, bool withCursorEvents = false);
    };

    TypingGreeting(Dependencies dependencies, QFont font, qreal width, QObject *parent = nullptr);

    // The label's wish: show greeting, deleting the old text over deletionSeconds.
    Q_INVOKABLE void setGreeting(const QString &greeting,
                                 double deletionSeconds = TypingSchedule::defaultDeletionSeconds);
    // While set (a modal page over the label), no taps are played.
    bool covered() const { return covered_; }
    void setCovered(bool covered);
    QFont font() const { return font_; }
    int pixelSize() const { return font_.pixelSize(); }
    void setPixelSize(int pixelSize);
    qreal layoutWidth() const { return width_; }
    void setLayoutWidth(qreal width);
    QVariantList unitList() const;
    qreal caretDiameter() const { return caret().diameter; }
    qreal caretGap() const { return caret().gap; }
    static double waitingScale() { return TypingSchedule::waitingScale; }
    static double waitingDrop() { return TypingSchedule::waitingDrop; }
    // How far unit i has typed in now, from 0 to 1.
    Q_INVOKABLE double progress(int i) const;
    // How far unit i has shrunk away now, from 0 (not removed) to 1 (its animation over).
    Q_INVOKABLE double removal(int i) const;

    QString typedText() const { return typedText_; }
    const QList<TextUnit> &units() const { return units_; }
    const TypingSchedule &typing() const { return typing_; }
    // How many units, from the end, a deletion has taken away.
    int removed() const { return removed_; }
    // The interval of the deletion under way (its units animate five of them).
    const DeletionSchedule &deletion() const { return deletion_; }
    // Seconds since the current typing began, by the clock.
    double typingElapsed() const;
    // Measured when asked: the model may live where no fonts are (a view model's test).
    CaretMetrics caret() const { return CaretMetrics::of(font_); }

signals:
    // A new text's units replace the old ones; its typing begins now.
    void typingStarted();
    // The last unit still shown was taken away (removed() grew).
    void unitRemoved();
    void unitsChanged();
    void fontChanged();
    void layoutWidthChanged();
    void coveredChanged();
    // A new reply's typing indicator appeared at rect in view: the caret flies there, with hiding
    // (the indicator's own text) hidden until it lands.
    void caretFlight(QQuickItem *view, QQuickItem *hiding, QRectF rect);

private:
    static QCoro::Task<void> run(QPointer<TypingGreeting> self, std::stop_token stop,
                                 Platform::TaskSlot::Generation generation, double deletionSeconds);
    static QCoro::Task<void> tapWhileTyping(QPointer<TypingGreeting> self, std::stop_token stop);
    void type();
    void layOut();
    void tap(bool typing);

    Dependencies dependencies_;
    QFont font_;
    qreal width_;
    QString typedText_ = QStringLiteral(" ");
    QString latest_ = QStringLiteral(" ");
    QList<TextUnit> units_;
    TypingSchedule typing_;
    DeletionSchedule deletion_;
    int removed_ = 0;
    // When each removed unit went, the last unit's first.
    QList<QDateTime> removedAt_;
    QDateTime typingStart_;
    bool covered_ = false;
    Platform::TaskSlot chain_;
    Platform::TaskSlot taps_;
    Platform::Subscription cursorSubscription_;
};

} // namespace Vantrel
