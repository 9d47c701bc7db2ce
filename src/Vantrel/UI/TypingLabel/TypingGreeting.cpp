#include "Vantrel/UI/TypingLabel/TypingGreeting.h"

namespace Vantrel {

using std::chrono::milliseconds;

TypingGreeting::TypingGreeting(Dependencies dependencies, QFont font, qreal width, QObject *parent)
    : QObject(parent)
    , dependencies_(std::move(dependencies))
    , font_(std::move(font))
    , width_(width)
    , caret_(CaretMetrics::of(font_))
    , typingStart_(dependencies_.clock->now()) {}

void TypingGreeting::setGreeting(const QString &greeting, double deletionSeconds) {
    latest_ = greeting;
    // A run under way types the latest greeting when it gets there.
    if (chain_.isActive() || greeting == typedText_)
        return;
    chain_.start(
        [self = QPointer(this), deletionSeconds](std::stop_token stop, Platform::TaskSlot::Generation g) {
            return run(self, std::move(stop), g, deletionSeconds);
        });
}

double TypingGreeting::typingElapsed() const {
    return typingStart_.msecsTo(dependencies_.clock->now()) / 1000.0;
}

QCoro::Task<void> TypingGreeting::run(QPointer<TypingGreeting> self, std::stop_token stop,
                                      Platform::TaskSlot::Generation generation, double deletionSeconds) {
    const std::shared_ptr<Platform::Clock> clock = self->dependencies_.clock;
    self->taps_.cancel();
    const int shown = int(self->units_.size()) - self->removed_;
    self->deletion_ = DeletionSchedule::of(shown, deletionSeconds);
    const milliseconds interval = self->deletion_.interval;
    for (int i = 0; i < shown; ++i) {
        ++self->removed_;
        emit self->unitRemoved();
        self->tap(false);
        co_await clock->sleep(interval, stop);
        if (!self)
            co_return;
    }
    co_await clock->sleep(TypingSchedule::pause, stop);
    if (!self)
        co_return;
    self->chain_.finish(generation);
    self->type();
}

void TypingGreeting::type() {
    typedText_ = latest_;
    units_ = textUnits(typedText_, font_, width_, UnitGranularity::character, true);
    typing_ = TypingSchedule::typing(int(units_.size()));
    removed_ = 0;
    typingStart_ = dependencies_.clock->now();
    emit typingStarted();
    taps_.start([self = QPointer(this)](std::stop_token stop, Platform::TaskSlot::Generation) {
        return tapWhileTyping(self, std::move(stop));
    });
}

QCoro::Task<void> TypingGreeting::tapWhileTyping(QPointer<TypingGreeting> self, std::stop_token stop) {
    const std::shared_ptr<Platform::Clock> clock = self->dependencies_.clock;
    const int units = int(self->units_.size());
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
    const double r = dependencies_.random ? dependencies_.random() : 0.5;
    if (typing)
        dependencies_.haptics->playTypingTransient(float(0.2 + 0.7 * r));
    else
        dependencies_.haptics->playTransient(float(0.2 + 0.3 * r));
}

} // namespace Vantrel
