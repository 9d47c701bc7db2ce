/*
 * Passes the view's drag and hint calls to the slide and keeps the last frame it returned for the
 * properties to read. The view runs the spring-back itself and must then call springBackFinished,
 * or a release past the threshold never commits.
 */
#include "Vantrel/UI/MessageInput/NewChatSlideModel.h"

#include <QPointer>

namespace Vantrel {

namespace {
// Replaces whatever startNewChat the caller supplied. The QPointer keeps a call that outlives the
// model from reaching it.
NewChatSlide::Dependencies requestingFrom(NewChatSlide::Dependencies dependencies, NewChatSlideModel *model) {
    dependencies.startNewChat = [model = QPointer(model)] {
        if (model)
            emit model->newChatRequested();
    };
    return dependencies;
}
} // namespace

NewChatSlideModel::NewChatSlideModel(NewChatSlide::Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , slide_(requestingFrom(std::move(dependencies), this)) {}

void NewChatSlideModel::begin(double labelWidth, double width) {
    show(slide_.begin(labelWidth, width));
}
void NewChatSlideModel::move(double translation) {
    show(slide_.move(translation));
}
void NewChatSlideModel::release() {
    show(slide_.release());
}
void NewChatSlideModel::cancel() {
    show(slide_.cancel());
}
void NewChatSlideModel::springBackFinished() {
    slide_.springBackFinished();
}
void NewChatSlideModel::hintPeak(double labelWidth) {
    show(slide_.hintPeak(labelWidth));
}
void NewChatSlideModel::hintPeakReached() {
    show(slide_.hintPeakReached());
}

void NewChatSlideModel::show(NewChatSlide::Frame frame) {
    // Past the resistance's limit many moves give the same frame; those notify nobody.
    if (frame == frame_)
        return;
    frame_ = frame;
    emit frameChanged();
}

} // namespace Vantrel
