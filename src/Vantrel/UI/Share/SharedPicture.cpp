/*
 * Carries one picture through the share dialog. present() writes the image, keeps it together with
 * the file's path and raises the sheet. The copy, save and open calls then work on that stored
 * pair and end the sheet through finish(). Saving and opening run as spawned coroutines that test
 * the object again after their wait, while copying ends the dialog at once.
 */
#include "Vantrel/UI/Share/SharedPicture.h"

#include "Platform/Async/Spawn.h"
#include "Vantrel/UI/Share/SaveAsPlace.h"

#include <QFileInfo>
#include <QPointer>

namespace Vantrel {

SharedPicture::SharedPicture(ShareImageFiles::Options files, ShareTargets targets, QObject *parent)
    : QObject(parent)
    , files_(std::move(files))
    , targets_(std::move(targets))
    , sheet_(new ShareSheetController(this)) {
    // The file lives while the dialog is up.
    connect(sheet_, &ShareSheetController::presentedChanged, this, [this] {
        // finish() lowers presented before it sets didComplete, so the removal has been asked for
        // by the time a completion is announced.
        if (!sheet_->isPresented())
            files_.removeTemporaryFiles();
    });
}

QCoro::Task<void> SharedPicture::present(QImage image, std::function<bool()> stillWanted) {
    QPointer<SharedPicture> self(this);
    auto written = co_await files_.saveImage(image);
    // The object may have gone during the write, so self is tested before stillWanted is asked or
    // a member is touched.
    if (!self || (stillWanted && !stillWanted()))
        co_return;
    image_ = std::move(image);
    file_ = std::move(written);
    emit sharedChanged();
    setSaveFailed(false);
    sheet_->setPresented(true);
    sheet_->setDidComplete(false);
}

void SharedPicture::copyImage() {
    if (!sheet_->isShowing())
        return;
    targets_.copyImage(image_);
    sheet_->finish(ShareSheetController::Outcome::completed);
}

void SharedPicture::saveImageAs(const QString &path) {
    if (!sheet_->isShowing() || !file_)
        return;
    // Clearing the flag first lets a second failure signal again, since setSaveFailed() emits only
    // on a change.
    setSaveFailed(false);
    Platform::spawn(saveTo(QUrl::fromLocalFile(path)));
}

QCoro::Task<void> SharedPicture::saveTo(QUrl target) {
    QPointer<SharedPicture> self(this);
    const bool saved = co_await targets_.saveAs(*file_, std::move(target));
    if (!self)
        co_return;
    if (saved)
        sheet_->finish(ShareSheetController::Outcome::completed);
    else
        setSaveFailed(true);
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
    // The viewer gets its own copy because finish() leads to the shared file's removal. A failed
    // copy or a refusing opener leaves the dialog up.
    const auto copy = co_await files_.viewerCopy(*file_);
    if (self && copy && targets_.open(*copy))
        sheet_->finish(ShareSheetController::Outcome::completed);
}

QString SharedPicture::saveStartFolder() const {
    return SaveAsPlace::startFolder();
}

QString SharedPicture::suggestedSaveName(const QString &folder) const {
    return SaveAsPlace::suggestedName(folder);
}

QString SharedPicture::savePath(const QString &typed, const QString &folder) const {
    return SaveAsPlace::resolve(typed, folder);
}

bool SharedPicture::fileExists(const QString &path) const {
    return QFileInfo::exists(path);
}

void SharedPicture::setSaveFailed(bool failed) {
    if (saveFailed_ == failed)
        return;
    saveFailed_ = failed;
    emit saveFailedChanged();
}

void SharedPicture::closeDialog() {
    sheet_->finish(ShareSheetController::Outcome::closedWithoutChoice);
}

} // namespace Vantrel
