/*
 * Passes text to and from the desktop clipboard through Qt, asserting the main thread first;
 * Clipboard mode leaves the separate X11 mouse selection alone.
 */
#include "Platform/Pasteboard/Pasteboard.h"

#include "Platform/Async/MainThread.h"

#include <QClipboard>
#include <QGuiApplication>

namespace Platform {

void SystemPasteboard::setText(const QString &text) {
    assertMainThread("SystemPasteboard::setText");
    QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
}

QString SystemPasteboard::text() const {
    assertMainThread("SystemPasteboard::text");
    return QGuiApplication::clipboard()->text(QClipboard::Clipboard);
}

} // namespace Platform
