#pragma once
// The code highlighter of code items: CodeHighlighter is what the code views hold;
// DefaultCodeHighlighter puts the system's choices over the platform's syntax highlighter: the
// theme names, the default language "java", the retry as "java" for an unknown language, a size
// cap, and a cache of results by code, language and theme. Main thread only.
#include "Platform/Highlighter/SyntaxHighlighter.h"
#include "TVKMarkdown/StyledText.h"

#include <QCache>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace TVKMarkdown {

enum class CodeHighlighterTheme { Light, Dark };

// "xcode" for light, "atom-one-dark" for dark.
QString themeName(CodeHighlighterTheme theme);

class CodeHighlighter {
public:
    virtual ~CodeHighlighter() = default;
    virtual CodeHighlighterTheme theme() const = 0;
    virtual void setTheme(CodeHighlighterTheme theme) = 0;
    // The coloured code, or nothing when it cannot be highlighted (the view then shows it plain).
    virtual QCoro::Task<std::optional<StyledText>> highlight(QString code, std::optional<QString> language) = 0;
};

class DefaultCodeHighlighter final : public CodeHighlighter {
public:
    using EngineFactory = std::function<std::unique_ptr<Platform::SyntaxHighlighter>()>;

    // Longer code is shown plain: the highlighter's time grows with it.
    static constexpr qsizetype kMaxCodeLength = 64 * 1024;

    // The engine is made by the factory on first need; a factory that gives nothing is not asked
    // again.
    explicit DefaultCodeHighlighter(EngineFactory makeEngine = defaultEngineFactory());

    static EngineFactory defaultEngineFactory();

    CodeHighlighterTheme theme() const override { return theme_; }
    void setTheme(CodeHighlighterTheme theme) override;
    QCoro::Task<std::optional<StyledText>> highlight(QString code, std::optional<QString> language) override;

private:
    Platform::SyntaxHighlighter *engine();
    StyledText styled(const Platform::HighlightOutcome &outcome) const;

    EngineFactory makeEngine_;
    CodeHighlighterTheme theme_ = CodeHighlighterTheme::Light;
    enum class EngineState { NotMade, Made, Failed } engineState_ = EngineState::NotMade;
    std::unique_ptr<Platform::SyntaxHighlighter> engine_;
    // Costs are code lengths: about 4 MB of code's worth of results.
    QCache<QString, StyledText> cache_{2 * 1024 * 1024};
    // Highlightings that resume after the highlighter went check this first.
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};

// The one highlighter of the process, made on first use. Main thread.
DefaultCodeHighlighter &sharedCodeHighlighter();

} // namespace TVKMarkdown
