#pragma once
// Qt's TextEdit builds the scene nodes of only the blocks near its view once its text passes 10,000
// characters (QQuickTextEditPrivate::largeTextSizeThreshold), but it decides so only when its `text`
// property is set. A TextEdit whose document is written directly keeps every block in the scene: a
// reply of 1,000,000 characters in paragraphs held 1 GB more, and each later frame drew all of it.
// Main thread.
class QQuickTextDocument;

namespace TVKMarkdown {

// Makes the TextEdit that owns `document` take the decision Qt takes for a text set on it, from the
// document's length now. Call after each write.
void cullToViewportWhenLarge(QQuickTextDocument *document);

} // namespace TVKMarkdown
