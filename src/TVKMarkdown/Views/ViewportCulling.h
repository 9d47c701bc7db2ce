#pragma once
// Qt's TextEdit builds the scene nodes of only the blocks near its view once its text passes 10,000
// characters (QQuickTextEditPrivate::largeTextSizeThreshold), but it decides so only when its `text`
// property is set. A TextEdit whose document is written directly keeps every block in the scene: a
// reply of 1,000,000 characters in paragraphs held 1 GB more, and each later frame drew all of it.
//
// Culling goes by blocks: a block partly in view is built whole, and whenever a move of the TextEdit
// or of an item above it takes the view past the blocks built, every block in view is built again.
// A text that is mostly one paragraph gains nothing from it and pays a whole build at each such move:
// a list moving under a reply of colour emoji decoded every emoji's bitmap again, and a scroll past a
// 1,000,000-character run built all of it again. Main thread.
class QQuickTextDocument;

namespace TVKMarkdown {

// Makes the TextEdit that owns `document` build only the blocks near its view when its document is
// large and holds a large text outside its longest block, from the document now. Call after each
// write.
void cullToViewportWhenLarge(QQuickTextDocument *document);

} // namespace TVKMarkdown
