#include "Vantrel/UI/Share/ShareSheetController.h"

namespace Vantrel {

ShareSheetController::ShareSheetController(QObject *parent)
    : QObject(parent) {}

void ShareSheetController::setPresented(bool presented) {
    if (presented_ != presented) {
        presented_ = presented;
        emit presentedChanged();
    }
    // The dialog follows the request; one already up stays the one dialog.
    setShowing(presented_);
}

void ShareSheetController::setDidComplete(bool completed) {
    if (didComplete_ == completed)
        return;
    didComplete_ = completed;
    emit didCompleteChanged();
}

void ShareSheetController::finish(Outcome outcome) {
    if (!showing_ || outcome == Outcome::cancelled)
        return;
    // The dialog is gone before the screen hears of it, so that the screen's reaction to `presented`
    // finds nothing left to close.
    setShowing(false);
    if (presented_) {
        presented_ = false;
        emit presentedChanged();
    }
    setDidComplete(outcome == Outcome::completed);
}

void ShareSheetController::setShowing(bool showing) {
    if (showing_ == showing)
        return;
    showing_ = showing;
    emit showingChanged();
}

} // namespace Vantrel
