/*
 * Builds the built-in themes as tables from scope names to styles, and finds the style of a token
 * in them. named() makes a new theme on each call; HighlightJsEngine keeps one and copies it as a
 * highlighting begins, so a later theme change leaves that one alone. styleFor() then runs for
 * each parsed piece of markup and depends on the tables' key format: one scope, or two joined by a
 * single space.
 */
#include "Platform/Highlighter/HighlightTheme.h"

namespace Platform {

namespace {

// Text that QColor cannot parse gives an invalid colour, yet the optional still counts as set.
HighlightStyle colour(const char *hex, bool italic = false) {
    HighlightStyle style;
    style.color = QColor(QLatin1String(hex));
    style.italic = italic;
    return style;
}

// A scope set twice in one theme keeps only the later style; the two are not merged.
void set(HighlightTheme &theme, std::initializer_list<const char *> scopes, const HighlightStyle &style) {
    for (const char *scope : scopes)
        theme.styles.insert(QLatin1String(scope), style);
}

HighlightTheme xcode() {
    HighlightTheme t{QColor(Qt::black), QColor(Qt::white), {}};
    set(t, {"comment", "quote"}, colour("#007400"));
    set(t, {"tag", "attribute", "keyword", "selector-tag", "literal", "name"}, colour("#aa0d91"));
    set(t, {"variable", "template-variable"}, colour("#3f6e74"));
    set(t, {"code", "string", "meta-string"}, colour("#c41a16"));
    set(t, {"regexp", "link"}, colour("#0e0eff"));
    set(t, {"title", "symbol", "bullet", "number"}, colour("#1c00cf"));
    set(t, {"section", "meta"}, colour("#643820"));
    set(t, {"class title", "type", "built_in", "builtin-name", "params"}, colour("#5c2699"));
    set(t, {"attr"}, colour("#836c28"));
    set(t, {"subst"}, colour("#000000"));
    set(t, {"selector-id", "selector-class"}, colour("#9b703f"));
    HighlightStyle bold;
    bold.bold = true;
    set(t, {"doctag", "strong"}, bold);
    HighlightStyle italic;
    italic.italic = true;
    set(t, {"emphasis"}, italic);
    // Only the background is set, so these tokens bring no text colour of their own.
    HighlightStyle addition, deletion;
    addition.background = QColor(QLatin1String("#baeeba"));
    deletion.background = QColor(QLatin1String("#ffc8bd"));
    set(t, {"addition"}, addition);
    set(t, {"deletion"}, deletion);
    return t;
}

HighlightTheme atomOneDark() {
    HighlightTheme t{QColor(QLatin1String("#abb2bf")), QColor(QLatin1String("#282c34")), {}};
    set(t, {"comment", "quote"}, colour("#5c6370", true));
    set(t, {"doctag", "keyword", "formula"}, colour("#c678dd"));
    set(t, {"section", "name", "selector-tag", "deletion", "subst"}, colour("#e06c75"));
    set(t, {"literal"}, colour("#56b6c2"));
    set(t, {"string", "regexp", "addition", "attribute", "meta-string"}, colour("#98c379"));
    set(t, {"built_in", "class title"}, colour("#e6c07b"));
    set(t,
        {"attr", "variable", "template-variable", "type", "selector-class", "selector-attr",
         "selector-pseudo", "number"},
        colour("#d19a66"));
    set(t, {"symbol", "bullet", "meta", "selector-id", "title"}, colour("#61aeee"));
    HighlightStyle link = colour("#61aeee");
    link.underline = true;
    set(t, {"link"}, link);
    HighlightStyle italic;
    italic.italic = true;
    set(t, {"emphasis"}, italic);
    HighlightStyle bold;
    bold.bold = true;
    set(t, {"strong"}, bold);
    return t;
}

} // namespace

// Names match exactly, case included. HighlightJsEngine's constructor dereferences the result for
// "xcode" unchecked, so that name must stay.
std::optional<HighlightTheme> HighlightTheme::named(const QString &name) {
    if (name == QLatin1String("xcode"))
        return xcode();
    if (name == QLatin1String("atom-one-dark"))
        return atomOneDark();
    return std::nullopt;
}

HighlightStyle HighlightTheme::styleFor(const QStringList &scopes) const {
    // Innermost scope first; an outer one counts only when nothing matches further in.
    for (qsizetype i = scopes.size() - 1; i >= 0; --i) {
        // Pairs go before the single scope: under xcode, {"class", "title"} finds "class title"
        // (#5c2699) before "title" (#1c00cf). The two need not be adjacent.
        for (qsizetype outer = 0; outer < i; ++outer) {
            if (auto it = styles.constFind(scopes.at(outer) + QLatin1Char(' ') + scopes.at(i));
                it != styles.cend())
                return *it;
        }
        if (auto it = styles.constFind(scopes.at(i)); it != styles.cend())
            return *it;
    }
    return {};
}

} // namespace Platform
