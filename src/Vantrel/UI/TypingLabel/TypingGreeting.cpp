/*
 * Replaces a greeting by removing its units from the end one at a time, pausing, and typing the
 * newest text. setGreeting() starts run() on chain_, run() ends in type(), and type() starts
 * tapWhileTyping() on taps_ for the haptics. Signals announce each step, while progress() and
 * removal() work out a unit's state from stored times and the injected clock. The coroutines hold
 * the object by QPointer and test it after each wait.
 */
#include "Vantrel/UI/TypingLabel/TypingGreeting.h"

#include "Styleguide/Fonts.h"
#include "Vantrel/SharedServices.h"

#include <QRandomGenerator>

#include <algorithm>

namespace Vantrel {

using std::chrono::milliseconds;

TypingGreeting::Dependencies TypingGreeting::Dependencies::resolve(Platform::Container &container,
                                                                   bool withCursorEvents) {
    return {
        .clock = container.resolve(clockKey),
        .haptics = (*container.resolve(typingHapticsKey))(),
        .random = [] { return QRandomGenerator::global()->generateDouble(); },
        .cursorEvents = withCursorEvents ? container.resolve(cursorEventsKey) : nullptr,
    };
}

TypingGreeting::TypingGreeting(Dependencies dependencies, QFont font, qreal width, QObject *parent)
    : QObject(parent)
    , dependencies_(std::move(dependencies))
    , font_(std::move(font))
    , width_(width)
    , typingStart_(dependencies_.clock->now()) {
    if (dependencies_.cursorEvents)
        cursorSubscription_ =
            dependencies_.cursorEvents->events().subscribe(this, [this](const CursorEvent &e) {
                if (e.view)
                    emit caretFlight(e.view, e.textItem, e.rect);
            });
}

void TypingGreeting::setGreeting(const QString &greeting, double deletionSeconds) {
    // Stored ahead of the early return below. In that case deletionSeconds is dropped, as a run
    // under way fixed its schedule when it began.
    latest_ = greeting;
    // A run under way types the latest greeting when it gets there.
    if (chain_.isActive() || greeting == typedText_)
        return;
    chain_.start(
        [self = QPointer(this), deletionSeconds](std::stop_token stop, Platform::TaskSlot::Generation g) {
            return run(self, std::move(stop), g, deletionSeconds);
        });
}

void TypingGreeting::setCovered(bool covered) {
    if (covered == covered_)
        return;
    covered_ = covered;
    emit coveredChanged();
}

void TypingGreeting::setPixelSize(int pixelSize) {
    QFont font(Styleguide::systemFamily());
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::DemiBold);
    if (font == font_)
        return;
    font_ = font;
    emit fontChanged();
}

void TypingGreeting::setLayoutWidth(qreal width) {
    if (width == width_)
        return;
    width_ = width;
    emit layoutWidthChanged();
    // A text typed before the label had its size would stand one unit per line.
    if (!units_.isEmpty())
        layOut();
}

void TypingGreeting::layOut() {
    // A new width moves the units but does not change their number, so removed_ and removedAt_
    // still match them after a layout in the middle of a deletion.
    units_ = textUnits(typedText_, font_, width_, UnitGranularity::character, true);
    emit unitsChanged();
}

QVariantList TypingGreeting::unitList() const {
    QVariantList list;
    list.reserve(units_.size());
    for (const TextUnit &unit : units_)
        list.append(QVariantMap{{QStringLiteral("text"), unit.text},
                                {QStringLiteral("x"), unit.rect.x()},
                                {QStringLiteral("y"), unit.rect.y()},
                                {QStringLiteral("width"), unit.rect.width()},
                                {QStringLiteral("height"), unit.rect.height()}});
    return list;
}

double TypingGreeting::progress(int i) const {
    return typing_.progress(i, typingElapsed());
}

double TypingGreeting::removal(int i) const {
    // Units go from last to first, so removedAt_ runs backwards against units_: with 5 units and 2
    // removed, i = 4 reads entry 0, i = 3 reads entry 1, and i = 2 is still whole and gives 0.
    const qsizetype k = units_.size() - 1 - i;
    if (i < 0 || k < 0 || k >= removedAt_.size())
        return 0;
    const auto animation = deletion_.animation().count();
    // Without an animation time a removed unit is gone at once, and the division below never meets
    // a zero.
    if (animation <= 0)
        return 1;
    const double elapsed = double(removedAt_.at(k).msecsTo(dependencies_.clock->now()));
    return std::clamp(elapsed / double(animation), 0.0, 1.0);
}

double TypingGreeting::typingElapsed() const {
    return typingStart_.msecsTo(dependencies_.clock->now()) / 1000.0;
}

QCoro::Task<void> TypingGreeting::run(QPointer<TypingGreeting> self, std::stop_token stop,
                                      Platform::TaskSlot::Generation generation, double deletionSeconds) {
    // The coroutine's own reference keeps the clock alive if the label is destroyed during a
    // sleep.
    const std::shared_ptr<Platform::Clock> clock = self->dependencies_.clock;
    // Typing taps still due for the old text would otherwise mix with the deletion taps.
    self->taps_.cancel();
    const int shown = int(self->units_.size()) - self->removed_;
    self->deletion_ = DeletionSchedule::of(shown, deletionSeconds);
    const milliseconds interval = self->deletion_.interval;
    for (int i = 0; i < shown; ++i) {
        // Count and time are recorded before the signal, so a slot that calls removal() already
        // finds this unit under way.
        ++self->removed_;
        self->removedAt_.append(clock->now());
        emit self->unitRemoved();
        self->tap(false);
        co_await clock->sleep(interval, stop);
        if (!self)
            co_return;
    }
    co_await clock->sleep(TypingSchedule::pause, stop);
    if (!self)
        co_return;
    // Ends the run before type() emits anything: a greeting set from one of those signals then
    // starts a run of its own, whereas an active chain would only store it after latest_ had been
    // read.
    self->chain_.finish(generation);
    self->type();
}

void TypingGreeting::type() {
    typedText_ = latest_;
    layOut();
    typing_ = TypingSchedule::typing(int(units_.size()));
    removed_ = 0;
    removedAt_.clear();
    typingStart_ = dependencies_.clock->now();
    emit typingStarted();
    taps_.start([self = QPointer(this)](std::stop_token stop, Platform::TaskSlot::Generation) {
        return tapWhileTyping(self, std::move(stop));
    });
}

QCoro::Task<void> TypingGreeting::tapWhileTyping(QPointer<TypingGreeting> self, std::stop_token stop) {
    const std::shared_ptr<Platform::Clock> clock = self->dependencies_.clock;
    const int units = int(self->units_.size());
    // The cast drops fractions of a millisecond, so 0.0355 s becomes 35 ms.
    const auto unit = milliseconds(static_cast<long long>(self->typing_.unitSeconds * 1000));
    for (int i = 0; i < units; ++i) {
        if (i > 0) {
            co_await clock->sleep(unit, stop);
            if (!self)
                co_return;
        }
        self->tap(true);
    }
}

void TypingGreeting::tap(bool typing) {
    if (covered_ || !dependencies_.haptics)
        return;
    // Without a random source r is 0.5, which gives 0.55 for typing and 0.35 for a removal. As r
    // goes from 0 to 1, typing spans 0.2 to 0.9 and removal 0.2 to 0.5.
    const double r = dependencies_.random ? dependencies_.random() : 0.5;
    if (typing)
        dependencies_.haptics->playTypingTransient(float(0.2 + 0.7 * r));
    else
        dependencies_.haptics->playTransient(float(0.2 + 0.3 * r));
}

} // namespace Vantrel
