/*
 * Wraps a text or an image in mime data and offers it as a copy-only drag.
 */
#include "TVKMarkdown/Views/DragToApps.h"

#include <QDrag>
#include <QGuiApplication>
#include <QMimeData>

namespace TVKMarkdown {

namespace {

template <typename Fill>
void startDrag(Fill fill) {
    QMetaObject::invokeMethod(
        qApp,
        [fill = std::move(fill)] {
            auto *mime = new QMimeData;
            fill(*mime);
            QDrag *drag = new QDrag(qApp);
            // The drag takes ownership of mime, so only the drag needs deleting.
            drag->setMimeData(mime);
            drag->exec(Qt::CopyAction);
            drag->deleteLater();
        },
        Qt::QueuedConnection);
}

} // namespace

void dragToApps(const QString &text) {
    // Captured by value: the caller's string may be gone when the queued call runs.
    startDrag([text](QMimeData &mime) { mime.setText(text); });
}

void dragToApps(const QImage &image) {
    startDrag([image](QMimeData &mime) { mime.setImageData(image); });
}

} // namespace TVKMarkdown
