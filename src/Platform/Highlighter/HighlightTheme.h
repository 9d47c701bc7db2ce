#pragma once
// Our colour themes for highlighted code, by name: "xcode" (light) and "atom-one-dark" (dark).
// A theme maps the highlighter's scope names (keyword, string, ...) to styles.
#include "Platform/Highlighter/SyntaxHighlighter.h"

#include <QHash>
#include <QStringList>

namespace Platform {

struct HighlightTheme {
    QColor foreground;
    QColor background;
    // Keys are a scope name, or an enclosing scope and a scope separated by a space
    // ("class title": a title inside a class), which wins over the scope alone.
    QHash<QString, HighlightStyle> styles;

    static std::optional<HighlightTheme> named(const QString &name);
    // The style of a token by its scopes, outermost first.
    HighlightStyle styleFor(const QStringList &scopes) const;
};

} // namespace Platform
