#pragma once
// Backend text that we place inside Markdown we build ourselves (status lines, citation links).
// Only what can break out of the construct is touched, so the rest reads as the backend sent it.
#include <QString>

namespace Tarvik::MarkdownEscaping {

// For the target of a link "(...)": space, "(", ")", "<", ">" and line breaks percent-encoded, so the
// target cannot end early or swallow the text after it.
QString linkTarget(const QString &url);

// For link text "[...]" and quoted titles: "[" and "]" backslash-escaped, line breaks made spaces, so
// a title cannot close the link or open one of its own.
QString linkText(const QString &text);

} // namespace Tarvik::MarkdownEscaping
