/*
 * Hands a non-empty text to the Markdown views' drag; true tells that the call was made, not that
 * anything was dropped.
 */
#include "Vantrel/UI/MessageRows/TextDrag.h"

#include "TVKMarkdown/Views/DragToApps.h"

namespace Vantrel {

TextDrag::TextDrag(QObject *parent)
    : QObject(parent) {}

bool TextDrag::start(const QString &text) {
    if (text.isEmpty())
        return false;
    TVKMarkdown::dragToApps(text);
    return true;
}

} // namespace Vantrel
