/*
 * Turns a horizontal drag into frames to draw and at most one new chat per release. begin stores
 * the threshold and the view's width that move then works with; release only notes whether to
 * commit, and springBackFinished does it. pastThreshold_ ties these together: it picks the label's
 * look, times the impacts and decides the commit. haptics and track are called without a check, so
 * both must be set.
 */
#include "Vantrel/UI/MessageInput/NewChatSlide.h"

#include <algorithm>
#include <utility>

namespace Vantrel {

namespace {
// 1 - (1 - d / W)^2 for a travel d capped at W: 0 at rest, 1 after a whole width.
double eased(double travel, double width) {
    // Written so that NaN is caught too; a width of 0 would otherwise divide by zero.
    if (!(width > 0))
        return 1;
    const double rest = 1 - std::min(width, travel) / width;
    return 1 - rest * rest;
}
} // namespace

NewChatSlide::NewChatSlide(Dependencies dependencies)
    : dependencies_(std::move(dependencies)) {}

double NewChatSlide::resisted(double x, double width, double threshold) {
    if (x < 0)
        return -leftResistance * eased(-x, width);
    // With a threshold of 110 and a width of 400, a travel of 210 gives 110 + 40 * (1 - 0.75^2) =
    // 127.5.
    if (x > threshold)
        return threshold + rightResistance * eased(x - threshold, width);
    return x;
}

NewChatSlide::Frame NewChatSlide::begin(double labelWidth, double width) {
    threshold_ = threshold(labelWidth);
    width_ = width;
    dependencies_.haptics->prepareRigidImpact();
    return frame(0);
}

NewChatSlide::Frame NewChatSlide::move(double translation) {
    const double x = resisted(translation, width_, threshold_);
    if (x >= threshold_ && !pastThreshold_) {
        pastThreshold_ = true;
        dependencies_.haptics->rigidImpactOccurred();
        dependencies_.haptics->prepareRigidImpact();
    } else if (x < threshold_ && pastThreshold_) {
        pastThreshold_ = false;
        dependencies_.haptics->rigidImpactOccurred();
        dependencies_.haptics->prepareRigidImpact();
    }
    return frame(x);
}

NewChatSlide::Frame NewChatSlide::release() {
    // pastThreshold_ stays set here because springBackFinished tests it again: a move back below
    // the threshold in between drops the commit.
    commitPending_ = pastThreshold_;
    return {};
}

NewChatSlide::Frame NewChatSlide::cancel() {
    pastThreshold_ = false;
    commitPending_ = false;
    return {};
}

void NewChatSlide::springBackFinished() {
    // The exchange uses the release up, so a second call, or one after cancel, starts nothing.
    if (!std::exchange(commitPending_, false) || !pastThreshold_)
        return;
    dependencies_.track(Analytics::AnalyticsEvent::thread(Analytics::ThreadEvent::swipeNewThread),
                        std::nullopt);
    if (dependencies_.startNewChat)
        dependencies_.startNewChat();
    pastThreshold_ = false;
    dependencies_.haptics->rigidImpactOccurred();
    dependencies_.haptics->prepareRigidImpact();
    if (dependencies_.markPerformed)
        dependencies_.markPerformed();
}

NewChatSlide::Frame NewChatSlide::hintPeak(double labelWidth) {
    dependencies_.haptics->prepareRigidImpact();
    return {labelWidth + 40, 1, 1};
}

NewChatSlide::Frame NewChatSlide::hintPeakReached() {
    dependencies_.haptics->rigidImpactOccurred();
    return {};
}

NewChatSlide::Frame NewChatSlide::frame(double offset) const {
    return {offset, pastThreshold_ ? 1.0 : 0.3, pastThreshold_ ? 1.1 : 1.0};
}

} // namespace Vantrel
