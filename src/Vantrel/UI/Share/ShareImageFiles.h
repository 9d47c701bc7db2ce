#pragma once
// The PNG files a shared picture travels in. They live in a private folder of the user's runtime
// folder (0700, never a link), each written 0600 and never through a link, because a fixed name in
// a folder that other users can write to could be taken or linked by them first. Every save writes
// the same "Screenshot.png", so at most one such file exists; it is remembered once however often it
// is written, and removed when the sharing ends. Encoding and writing run off the main thread, on one
// serial queue so that a removal never overtakes the write before it.
// The image viewer gets a copy of its own under a fresh name, which outlives the sharing (the viewer
// reads it after the dialog closed) and is removed by the first share folder made in a later run.
// Main thread.
#include "Logging/Log.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace Vantrel {

class ShareImageFiles {
public:
    struct Options {
        // Empty: "share" under the app's folder of the user's runtime folder.
        QString folder;
        // Nothing: the category "main".
        std::optional<Logging::Log> log;
    };

    static const QString fileName; // "Screenshot.png"
    static QString defaultFolder();

    explicit ShareImageFiles(Options options = {});
    ~ShareImageFiles();
    ShareImageFiles(const ShareImageFiles &) = delete;
    ShareImageFiles &operator=(const ShareImageFiles &) = delete;

    QString folder() const;

    // Writes image as PNG and remembers the file; its path, or nothing when the image gives no PNG
    // (nothing logged) or the write failed ("Error saving shared screenshot file"). A write that
    // ends after removeTemporaryFiles() was called is removed at once and gives nothing.
    QCoro::Task<std::optional<QString>> saveImage(QImage image);
    // Removes every remembered file (in the background, in order after the writes) and forgets them;
    // a failed removal logs "Error deleting shared screenshot file" and the others still go.
    void removeTemporaryFiles();
    // The remembered files, each once.
    QStringList temporaryFiles() const;

    // A copy of the file at path for the image viewer, under a fresh name in the same folder; nothing
    // when the copy failed (logged).
    QCoro::Task<std::optional<QString>> viewerCopy(QString path);

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace Vantrel
