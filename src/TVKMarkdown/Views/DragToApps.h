#pragma once
// Carries a text or an image to other apps by dragging. The drag runs a loop of its own until the
// drop (the one nested loop allowed), so it starts from a queued call of its own, where no other
// queued call is inside it, and it uses nothing of the view that asked. Main thread.
#include <QImage>
#include <QString>

namespace TVKMarkdown {

void dragToApps(const QString &text);
void dragToApps(const QImage &image);

} // namespace TVKMarkdown
