#include "Vantrel/UI/Share/ShareTargets.h"

#include "Platform/Async/Worker.h"
#include "Platform/Storage/AppFiles.h"
#include "TVKMarkdown/Views/LinkPolicy.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QSaveFile>

namespace Vantrel {

ShareTargets::ShareTargets(Opener opener, std::optional<Logging::Log> log)
    : opener_(opener ? std::move(opener)
                     : Opener([](const QUrl &url) { return QDesktopServices::openUrl(url); }))
    , log_(log.value_or(Logging::Log::main())) {}

ShareTargets::ShareTargets(std::shared_ptr<const TVKMarkdown::LinkPolicy> links,
                           std::optional<Logging::Log> log)
    : ShareTargets([links = std::move(links)](const QUrl &file) { return links->openFile(file); },
                   std::move(log)) {}

void ShareTargets::copyImage(const QImage &image) const {
    QGuiApplication::clipboard()->setImage(image);
}

QCoro::Task<bool> ShareTargets::saveAs(QString file, QUrl target) const {
    const Logging::Log log = log_;
    if (!target.isLocalFile()) {
        log.error(QStringLiteral("Error saving shared screenshot file"),
                  Platform::FileError("the chosen place is not a local file"));
        co_return false;
    }
    // The user chose the place, so it is written as any of their files would be. Unbuffered: a
    // buffered QSaveFile takes a write the disk cut short for a whole one and commits the cut file,
    // while here each write answers for itself, and one that fails leaves the old file in place.
    auto copy = [file, path = target.toLocalFile()] {
        const auto bytes = Platform::readPrivateFile(file, Platform::FileCap::shareImage);
        QSaveFile out(path);
        if (!bytes || !out.open(QIODevice::WriteOnly | QIODevice::Unbuffered) ||
            out.write(*bytes) != bytes->size() || !out.commit())
            throw Platform::FileError("cannot write " + path.toStdString() + ": " +
                                      out.errorString().toStdString());
    };
    try {
        co_await Platform::onWorker(std::move(copy));
    } catch (const std::exception &error) {
        log.error(QStringLiteral("Error saving shared screenshot file"), error);
        co_return false;
    }
    co_return true;
}

bool ShareTargets::open(const QString &viewerCopy) const {
    return opener_(QUrl::fromLocalFile(viewerCopy));
}

} // namespace Vantrel
