#include "TVKMarkdown/Views/ViewportCulling.h"

#include <QQuickItem>
#include <QQuickTextDocument>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>

namespace TVKMarkdown {

namespace {

// QQuickTextEditPrivate::largeTextSizeThreshold.
constexpr int largeTextCharacters = 10000;

// Whether the blocks but the longest hold more than a large text: what culling can leave out. The
// blocks seen so far but the longest of them are that many at least, so the walk ends there; a
// document of many paragraphs is decided within its first 10,000 characters.
bool holdsLargeTextBesideItsLongestBlock(const QTextDocument &document) {
    int seen = 0;
    int longest = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        seen += block.length();
        longest = std::max(longest, block.length());
        if (seen - longest > largeTextCharacters)
            return true;
    }
    return false;
}

} // namespace

void cullToViewportWhenLarge(QQuickTextDocument *document) {
    // The TextEdit makes its document with itself as the parent.
    auto *edit = document ? qobject_cast<QQuickItem *>(document->parent()) : nullptr;
    if (!edit)
        return;
    const QTextDocument &text = *document->textDocument();
    const bool cull =
        text.characterCount() > largeTextCharacters && holdsLargeTextBesideItsLongestBlock(text);
    if (edit->flags().testFlag(QQuickItem::ItemObservesViewport) == cull)
        return;
    edit->setFlag(QQuickItem::ItemObservesViewport, cull);
    // Blocks left out while culling are built once it ends, and those built before it leave once it
    // begins.
    QMetaObject::invokeMethod(edit, "updateWholeDocument");
}

} // namespace TVKMarkdown
