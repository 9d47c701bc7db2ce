/*
 * Turns what the history's list reports (opening, scrolling, visible rows, the keyboard) into
 * calls on the view model and values for the list to read back. The search focus and view
 * rectangle are only stored when they arrive; keyboardEvent uses them later, so both must be
 * current before a keyboard shows.
 */
#include "Vantrel/UI/History/HistoryListController.h"

#include "Platform/Async/Spawn.h"
#include "Vantrel/UI/History/HistoryViewModel.h"

#include <cmath>

namespace Vantrel {

HistoryListController::HistoryListController(
    HistoryViewModel *viewModel, Tracker track,
    std::optional<Platform::Publisher<Styleguide::KeyboardEvent>> keyboard, QObject *parent)
    : QObject(parent)
    , viewModel_(viewModel)
    , track_(std::move(track)) {
    if (keyboard)
        keyboard_ = keyboard->subscribe(
            this, [this](const Styleguide::KeyboardEvent &event) { keyboardEvent(event); });
}

void HistoryListController::opened() {
    if (viewModel_)
        viewModel_->updateSearch(QString());
}

void HistoryListController::shown() {
    track_(Analytics::AnalyticsEvent::navigation(Analytics::NavigationEvent::history), std::nullopt);
    if (viewModel_)
        viewModel_->generateMissingTitle();
}

void HistoryListController::searchFocusChanged(bool focused) {
    searchFocused_ = focused;
    if (focused)
        track_(Analytics::AnalyticsEvent::thread(Analytics::ThreadEvent::beginSearch), std::nullopt);
}

void HistoryListController::setViewRect(qreal x, qreal y, qreal width, qreal height) {
    viewRect_ = QRectF(x, y, width, height);
}

void HistoryListController::keyboardEvent(const Styleguide::KeyboardEvent &event) {
    // Another app's keyboard says so; an event that does not say is taken for this app's.
    if (!Styleguide::keyboardIsLocal(event.userInfo).value_or(true))
        return;
    // Stays 0 for a hiding keyboard whatever has the focus, so an inset is cleared even if the
    // search field lost focus first.
    qreal inset = 0;
    if (event.showing) {
        // Only the search's keyboard moves the list's end; the rename field's does not.
        const auto frame = Styleguide::keyboardFrameEnd(event.userInfo);
        if (!searchFocused_ || !frame)
            return;
        // Only the overlap counts: a view from 100 to 800 and a keyboard whose top is at 500 give
        // an inset of 300, and a keyboard clear of the view gives 0.
        const QRectF covered = frame->intersected(viewRect_);
        inset = covered.isEmpty() ? 0 : viewRect_.bottom() - covered.top();
    }
    const auto duration = Styleguide::keyboardAnimationDuration(event.userInfo);
    // The duration comes in seconds, so 0.25 becomes 250 ms.
    const int ms = duration ? int(std::lround(*duration * 1000)) : defaultKeyboardAnimationMs;
    if (inset == keyboardInset_ && ms == keyboardAnimationMs_)
        return;
    keyboardInset_ = inset;
    keyboardAnimationMs_ = ms;
    emit keyboardInsetChanged();
}

// A negative top means the list is pulled past its start. One pull starts at most one refresh:
// canRefresh_ is set again only when top is back at 0 or more, so a pull still held when the
// refresh ends does not start another.
void HistoryListController::scrolled(qreal top) {
    if (top >= 0) {
        canRefresh_ = true;
        return;
    }
    if (top < -refreshThreshold && canRefresh_ && !refreshing_) {
        canRefresh_ = false;
        // Set before the spawn, because a refresh that finishes without suspending would otherwise
        // clear the flag first and leave it stuck on true.
        setRefreshing(true);
        Platform::spawn(refresh(this, viewModel_));
    }
}

// Holds both objects by QPointer, as either may be destroyed during the wait. Without a view model
// it goes straight on to clear the flag.
QCoro::Task<void> HistoryListController::refresh(QPointer<HistoryListController> self,
                                                 QPointer<HistoryViewModel> viewModel) {
    if (viewModel)
        co_await viewModel->refreshList();
    if (self)
        self->setRefreshing(false);
}

void HistoryListController::setRefreshing(bool refreshing) {
    if (refreshing == refreshing_)
        return;
    refreshing_ = refreshing;
    emit refreshingChanged();
}

void HistoryListController::rowShown(const QString &conversationId) {
    if (!viewModel_ || viewModel_->searching())
        return;
    if (!viewModel_->hasFetched(conversationId))
        viewModel_->fetchMore();
}

void HistoryListController::fetchRowVisible(bool visible) {
    // Only the change from hidden to visible fetches, so repeated reports of a visible row ask for
    // nothing more.
    const bool cameIntoView = visible && !fetchRowVisible_;
    fetchRowVisible_ = visible;
    if (cameIntoView && viewModel_ && !viewModel_->searching())
        viewModel_->fetchMore();
}

void HistoryListController::closing(qreal top, int row, qreal offset) {
    // A list at its top (or pulled past it) opens at the top again.
    rememberedRow_ = top > 0 ? row : -1;
    rememberedOffset_ = top > 0 ? offset : 0;
    emit rememberedChanged();
}

} // namespace Vantrel
