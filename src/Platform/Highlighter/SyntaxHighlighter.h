#pragma once
// The platform's syntax highlighter with named themes: colours code of a named language under the
// current theme. SyntaxHighlighter is the interface its users hold; HighlightJsEngine is ours.
#include <QColor>
#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>

namespace Platform {

struct HighlightStyle {
    std::optional<QColor> color;
    std::optional<QColor> background;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool operator==(const HighlightStyle &) const = default;
};

struct HighlightToken {
    QString text;
    HighlightStyle style;
};

struct HighlightOutcome {
    enum class Status {
        Highlighted,
        UnknownLanguage, // the language name is not one the highlighter knows
        Failed,          // the engine could not run, or ran out of time
    };
    Status status = Status::Failed;
    QList<HighlightToken> tokens; // their texts joined give the code back
    QColor foreground;            // the theme's colour of text outside any token style
};

class SyntaxHighlighter {
public:
    virtual ~SyntaxHighlighter() = default;
    // Selects a theme by name; false when there is no theme of that name (the current one stays).
    virtual bool setTheme(const QString &name) = 0;
    // With illegal syntax ignored, the highlighter keeps going instead of giving up on the code.
    virtual void setIgnoreIllegals(bool ignore) = 0;
    // Main thread. Never throws.
    virtual QCoro::Task<HighlightOutcome> highlight(QString code, QString language) = 0;
};

} // namespace Platform
