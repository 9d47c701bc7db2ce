#include "Vantrel/UI/Share/SharedPicture.h"

#include "Logging/Log.h"
#include "Platform/Async/Spawn.h"

#include <QPointer>

namespace Vantrel {

SharedPicture::SharedPicture(ShareImageFiles::Options files, ShareTargets targets, QObject *parent)
    : QObject(parent)
    , files_(std::move(files))
    , targets_(std::move(targets))
    , sheet_(new ShareSheetController(this)) {
    // The file lives while the dialog is up.
    connect(sheet_, &ShareSheetController::presentedChanged, this, [this] {
        if (!sheet_->isPresented())
            files_.removeTemporaryFiles();
    });
}

QCoro::Task<void> SharedPicture::present(QImage image, std::function<bool()> stillWanted) {
    QPointer<SharedPicture> self(this);
    auto written = co_await files_.saveImage(image);
    if (!self || (stillWanted && !stillWanted()))
        co_return;
    image_ = std::move(image);
    file_ = std::move(written);
    emit sharedChanged();
    setFileDialogFailed(false);
    sheet_->setPresented(true);
    sheet_->setDidComplete(false);
}

void SharedPicture::copyImage() {
    if (!sheet_->isShowing())
        return;
    targets_.copyImage(image_);
    sheet_->finish(ShareSheetController::Outcome::completed);
}

void SharedPicture::saveImageAs(const QUrl &target) {
    if (sheet_->isShowing() && file_)
        Platform::spawn(saveTo(target));
}

QCoro::Task<void> SharedPicture::saveTo(QUrl target) {
    QPointer<SharedPicture> self(this);
    const bool saved = co_await targets_.saveAs(*file_, std::move(target));
    if (self && saved)
        sheet_->finish(ShareSheetController::Outcome::completed);
}

void SharedPicture::saveImageCancelled() {
    sheet_->finish(ShareSheetController::Outcome::cancelled);
}

void SharedPicture::openImage() {
    if (sheet_->isShowing() && file_)
        Platform::spawn(openInViewer());
}

QCoro::Task<void> SharedPicture::openInViewer() {
    QPointer<SharedPicture> self(this);
    const auto copy = co_await files_.viewerCopy(*file_);
    if (self && copy && targets_.open(*copy))
        sheet_->finish(ShareSheetController::Outcome::completed);
}

void SharedPicture::reportFileDialogFailure(const QString &reason) {
    Logging::Log::main().error(QStringLiteral("Failed to load the file dialog."), {},
                               {{QStringLiteral("error"), reason}});
    setFileDialogFailed(true);
}

void SharedPicture::setFileDialogFailed(bool failed) {
    if (fileDialogFailed_ == failed)
        return;
    fileDialogFailed_ = failed;
    emit fileDialogFailedChanged();
}

void SharedPicture::closeDialog() {
    sheet_->finish(ShareSheetController::Outcome::closedWithoutChoice);
}

} // namespace Vantrel
