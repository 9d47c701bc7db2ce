#pragma once
// A picture offered through the share dialog: written as the share folder's PNG, the dialog
// presented over it, and its targets (copy, save as, open in the viewer), each ending the dialog as
// its outcome says. The file lives while the dialog is up. The share-as-image screen shares its
// rendered card through it, and the app shares a reply's image with it directly. Main thread.
#include "Vantrel/UI/Share/ShareImageFiles.h"
#include "Vantrel/UI/Share/ShareSheetController.h"
#include "Vantrel/UI/Share/ShareTargets.h"

#include <QImage>
#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace Vantrel {

class SharedPicture : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by what shares a picture")
    Q_PROPERTY(Vantrel::ShareSheetController *sheet READ sheet CONSTANT)
    Q_PROPERTY(bool hasFile READ hasFile NOTIFY sharedChanged)
    Q_PROPERTY(bool saveFailed READ saveFailed NOTIFY saveFailedChanged)

public:
    SharedPicture(ShareImageFiles::Options files, ShareTargets targets, QObject *parent = nullptr);

    ShareSheetController *sheet() const { return sheet_; }
    ShareImageFiles &files() { return files_; }
    const QImage &image() const { return image_; }
    // The shared file while the dialog is up; empty when writing it failed.
    QString sharedFile() const { return file_.value_or(QString()); }
    bool hasFile() const { return file_.has_value(); }
    // Whether the last "Save image as…" since the dialog was presented wrote nothing.
    bool saveFailed() const { return saveFailed_; }

    // Writes the picture and presents the dialog over it (also when the write failed: copying still
    // works); nothing is presented when stillWanted, asked once the write ended, says no.
    QCoro::Task<void> present(QImage image, std::function<bool()> stillWanted = {});

    // The share dialog's targets; each ends the dialog as its outcome says.
    Q_INVOKABLE void copyImage();
    // A failed save leaves the dialog up and says so (saveFailed).
    Q_INVOKABLE void saveImageAs(const QString &path);
    Q_INVOKABLE void saveImageCancelled();
    Q_INVOKABLE void openImage();
    Q_INVOKABLE void closeDialog();

    // The places of "Save image as…" (SaveAsPlace), for the dialog's sheet.
    Q_INVOKABLE QString saveStartFolder() const;
    Q_INVOKABLE QString suggestedSaveName(const QString &folder) const;
    Q_INVOKABLE QString savePath(const QString &typed, const QString &folder) const;
    Q_INVOKABLE bool fileExists(const QString &path) const;

signals:
    void sharedChanged();
    void saveFailedChanged();

private:
    QCoro::Task<void> saveTo(QUrl target);
    QCoro::Task<void> openInViewer();
    void setSaveFailed(bool failed);

    ShareImageFiles files_;
    ShareTargets targets_;
    QImage image_;
    std::optional<QString> file_;
    bool saveFailed_ = false;
    ShareSheetController *sheet_;
};

} // namespace Vantrel
