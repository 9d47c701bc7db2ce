#include "TVKMarkdown/Views/ViewportCulling.h"

#include <QQuickItem>
#include <QQuickTextDocument>
#include <QTextDocument>

namespace TVKMarkdown {

namespace {

// QQuickTextEditPrivate::largeTextSizeThreshold.
constexpr int largeTextCharacters = 10000;

} // namespace

void cullToViewportWhenLarge(QQuickTextDocument *document) {
    // The TextEdit makes its document with itself as the parent.
    auto *edit = document ? qobject_cast<QQuickItem *>(document->parent()) : nullptr;
    if (!edit)
        return;
    const bool large = document->textDocument()->characterCount() > largeTextCharacters;
    if (edit->flags().testFlag(QQuickItem::ItemObservesViewport) == large)
        return;
    edit->setFlag(QQuickItem::ItemObservesViewport, large);
    // Blocks left out while the text was long are built once it is short again, and those built
    // while it was short leave once it is long.
    QMetaObject::invokeMethod(edit, "updateWholeDocument");
}

} // namespace TVKMarkdown
