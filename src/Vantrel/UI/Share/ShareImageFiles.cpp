/*
 * Writes, copies and removes the picture files through jobs on one serial queue, with the
 * bookkeeping in a shared State. saveImage encodes and writes on the queue, then records the path
 * back in the coroutine; removeTemporaryFiles empties the record and posts the removals behind
 * earlier jobs. The jobs capture copies of paths and images, not the State, so the file list and
 * the clean-up count are not touched on the queue. viewerCopy reads a saved file, so it has to be
 * asked for before the clean-up that removes that file.
 */
#include "Vantrel/UI/Share/ShareImageFiles.h"

#include "Platform/Async/MainThread.h"
#include "Platform/Async/Worker.h"
#include "Platform/Storage/AppFiles.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QUuid>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <unistd.h>

namespace Vantrel {
namespace {

const QString viewerCopyPrefix = QStringLiteral("Opened-");

// Empty stands for every failure: a null image, a buffer that does not open, or an encoder that
// gives up.
QByteArray pngData(const QImage &image) {
    QByteArray data;
    QBuffer buffer(&data);
    if (image.isNull() || !buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        return {};
    return data;
}

// unlink removes a link itself, never what it points to.
void removeFile(const QString &path) {
    if (::unlink(QFile::encodeName(path).constData()) != 0)
        throw Platform::FileError(path.toStdString() + ": " + std::strerror(errno));
}

// Viewer copies of an earlier run: the viewer has long read them.
void removeViewerCopies(const QString &folder) {
    // QDir::System makes the listing include dangling links, which Files alone leaves out. The
    // pattern matches viewer copies only, so "Screenshot.png" stays.
    const QDir dir(folder);
    const auto names = dir.entryList({viewerCopyPrefix + QLatin1Char('*')}, QDir::Files | QDir::System);
    for (const QString &name : names)
        ::unlink(QFile::encodeName(dir.filePath(name)).constData());
}

} // namespace

const QString ShareImageFiles::fileName = QStringLiteral("Screenshot.png");

struct ShareImageFiles::State {
    State(QString folder, Logging::Log log)
        : folder(std::move(folder))
        , log(std::move(log)) {}

    QString folder;
    Logging::Log log;
    QStringList files;
    // Counts the clean-ups, so that a write still running at a clean-up knows it came too late.
    quint64 cleanups = 0;
    Platform::SerialExecutor queue;
};

// With the application name "Vantrel" this gives "Vantrel/share" under the runtime folder; the
// same name stands in when the application has none.
QString ShareImageFiles::defaultFolder() {
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    const QString app = QCoreApplication::applicationName().isEmpty() ? QStringLiteral("Vantrel")
                                                                      : QCoreApplication::applicationName();
    return QDir(runtime).filePath(app + QStringLiteral("/share"));
}

ShareImageFiles::ShareImageFiles(Options options)
    : state_(std::make_shared<State>(options.folder.isEmpty() ? defaultFolder() : options.folder,
                                     options.log.value_or(Logging::Log::main()))) {
    // One flag for the whole process: only the first object cleans its folder. Later ones must
    // not, since a viewer may still be reading a copy made in this run.
    static std::once_flag leftovers;
    std::call_once(leftovers,
                   [this] { state_->queue.post([folder = state_->folder] { removeViewerCopies(folder); }); });
}

ShareImageFiles::~ShareImageFiles() = default;

QString ShareImageFiles::folder() const {
    return state_->folder;
}

QStringList ShareImageFiles::temporaryFiles() const {
    return state_->files;
}

QCoro::Task<std::optional<QString>> ShareImageFiles::saveImage(QImage image) {
    Platform::assertMainThread("ShareImageFiles::saveImage");
    // The state outlives this object while the write runs, so a late write can still be undone.
    const auto state = state_;
    // Taken before the write starts and compared after it. If the count is 3 here and a clean-up
    // makes it 4 during the write, the file is unwanted.
    const quint64 cleanups = state->cleanups;
    const QString folder = state->folder;
    const QString path = QDir(folder).filePath(fileName);
    auto write = [image = std::move(image), folder, path]() -> bool {
        const QByteArray data = pngData(image);
        if (data.isEmpty())
            return false;
        // The constructor does not make the folder, so each save sees to it before writing.
        Platform::ensurePrivateDirectory(folder);
        Platform::writeFileAtomically(path, data);
        return true;
    };
    try {
        if (!co_await state->queue.run(std::move(write)))
            co_return std::nullopt;
    } catch (const std::exception &error) {
        state->log.error(QStringLiteral("Error saving shared screenshot file"), error);
        co_return std::nullopt;
    }
    if (state->cleanups != cleanups) {
        // Too late for the screen that asked: nobody will share or remove it. A later write may have
        // taken the name meanwhile and been cleaned up already, so an absent file is no failure here.
        state->queue.post([path] { ::unlink(QFile::encodeName(path).constData()); });
        co_return std::nullopt;
    }
    // Saves share one path, so a second save must not list it twice: the second removal would fail
    // and log an error.
    if (!state->files.contains(path))
        state->files.append(path);
    co_return path;
}

void ShareImageFiles::removeTemporaryFiles() {
    Platform::assertMainThread("ShareImageFiles::removeTemporaryFiles");
    // Raised before the check for an empty list: a first write still running has no entry there
    // yet, and the count is all that tells it to undo itself.
    ++state_->cleanups;
    // The list is emptied at once, not when the job runs, so a save that finishes later starts a
    // fresh record.
    const QStringList files = std::exchange(state_->files, {});
    if (files.isEmpty())
        return;
    state_->queue.post([files, log = state_->log] {
        for (const QString &path : files) {
            try {
                removeFile(path);
            } catch (const std::exception &error) {
                log.error(QStringLiteral("Error deleting shared screenshot file"), error);
            }
        }
    });
}

QCoro::Task<std::optional<QString>> ShareImageFiles::viewerCopy(QString path) {
    const auto state = state_;
    // The prefix is what removeViewerCopies looks for in a later run, so the two must stay in
    // step. Id128 gives 32 hex digits without braces or dashes.
    const QString copy =
        QDir(state->folder).filePath(viewerCopyPrefix + QUuid::createUuid().toString(QUuid::Id128) + ".png");
    auto copyFile = [path, copy] {
        const auto bytes = Platform::readPrivateFile(path, Platform::FileCap::shareImage);
        // A missing file is turned into an exception so that it takes the same path as other
        // failures: logged, and nothing returned.
        if (!bytes)
            throw Platform::FileError(path.toStdString() + ": no such file");
        Platform::writeFileAtomically(copy, *bytes);
    };
    try {
        co_await state->queue.run(std::move(copyFile));
    } catch (const std::exception &error) {
        state->log.error(QStringLiteral("Error copying shared screenshot file"), error);
        co_return std::nullopt;
    }
    // The copy is not added to the remembered files, so removeTemporaryFiles leaves it to the
    // viewer.
    co_return copy;
}

} // namespace Vantrel
