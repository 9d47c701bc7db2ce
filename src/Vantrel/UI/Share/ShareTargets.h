#pragma once
// Where the share dialog sends a shared picture: the clipboard takes the image, a file the user chose
// takes a copy of the PNG, and the desktop's image viewer opens a copy of its own (the viewer reads it
// after the dialog has closed and the shared file is gone). Main thread.
#include "Vantrel/UI/Share/ShareImageFiles.h"

#include <QImage>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace TVKMarkdown {
class LinkPolicy;
}

namespace Vantrel {

class ShareTargets {
public:
    using Opener = std::function<bool(const QUrl &)>;

    // opener empty: the desktop's URL handler.
    explicit ShareTargets(Opener opener = {}, std::optional<Logging::Log> log = {});
    // The viewer through the app's link policy, which shows where the picture lies when no viewer
    // took it.
    explicit ShareTargets(std::shared_ptr<const TVKMarkdown::LinkPolicy> links,
                          std::optional<Logging::Log> log = {});

    void copyImage(const QImage &image) const;
    // Whether the PNG at file now also stands at target (a failure is logged).
    QCoro::Task<bool> saveAs(QString file, QUrl target) const;
    // Whether the viewer was asked to show the file (a viewer copy: ShareImageFiles::viewerCopy).
    bool open(const QString &viewerCopy) const;

private:
    Opener opener_;
    Logging::Log log_;
};

} // namespace Vantrel
