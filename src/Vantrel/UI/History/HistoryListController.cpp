#include "Vantrel/UI/History/HistoryListController.h"

#include "Platform/Async/Spawn.h"
#include "Vantrel/UI/History/HistoryViewModel.h"

namespace Vantrel {

HistoryListController::HistoryListController(HistoryViewModel *viewModel, Tracker track, QObject *parent)
    : QObject(parent)
    , viewModel_(viewModel)
    , track_(std::move(track)) {}

void HistoryListController::opened() {
    if (viewModel_)
        viewModel_->updateSearch(QString());
}

void HistoryListController::shown() {
    track_(Analytics::AnalyticsEvent::navigation(Analytics::NavigationEvent::history), std::nullopt);
    if (viewModel_)
        viewModel_->generateMissingTitle();
}

void HistoryListController::searchBegan() {
    track_(Analytics::AnalyticsEvent::thread(Analytics::ThreadEvent::beginSearch), std::nullopt);
}

void HistoryListController::scrolled(qreal top) {
    if (top >= 0) {
        canRefresh_ = true;
        return;
    }
    if (top < -refreshThreshold && canRefresh_ && !refreshing_) {
        canRefresh_ = false;
        setRefreshing(true);
        Platform::spawn(refresh(this, viewModel_));
    }
}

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
