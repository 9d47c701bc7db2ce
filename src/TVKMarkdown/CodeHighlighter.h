#pragma once
// The code highlighter of code items: CodeHighlighter is what the code views hold;
// DefaultCodeHighlighter puts the system's choices over the platform's syntax highlighter: the
// theme names, the default language "java", the retry as "java" for an unknown language, a size
// cap, a cache of results by code, language and theme, and one highlighting at a time, the others
// waiting in order, where a newer request for a code item replaces its older one still waiting.
// Main thread only.
#include "Platform/Async/Wakeup.h"
#include "Platform/Highlighter/SyntaxHighlighter.h"
#include "TVKMarkdown/StyledText.h"

#include <QCache>
#include <qcoro/qcorotask.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace TVKMarkdown {

enum class CodeHighlighterTheme { Light, Dark };

// "xcode" for light, "atom-one-dark" for dark.
QString themeName(CodeHighlighterTheme theme);

// Where a code item is shown: its message and its position among the message's items. A streamed
// reply asks again for the same place with every update of a growing code block.
struct CodeItemPlace {
    QString message;
    qsizetype index = 0;
    bool operator==(const CodeItemPlace &) const = default;
};

class CodeHighlighter {
public:
    virtual ~CodeHighlighter() = default;
    virtual CodeHighlighterTheme theme() const = 0;
    virtual void setTheme(CodeHighlighterTheme theme) = 0;
    // The coloured code, or nothing when it cannot be highlighted (the view then shows it plain) or
    // when a newer request for the same place replaced this one before it ran.
    virtual QCoro::Task<std::optional<StyledText>> highlight(QString code, std::optional<QString> language,
                                                             std::optional<CodeItemPlace> place) = 0;
};

class DefaultCodeHighlighter final : public CodeHighlighter {
public:
    using EngineFactory = std::function<std::unique_ptr<Platform::SyntaxHighlighter>()>;

    // Longer code is shown plain: the highlighter's time grows with it, and the largest code it
    // takes stays well inside the engine's two-second bound (under half a second in a release
    // build, for the heaviest of the languages replies use).
    static constexpr qsizetype kMaxCodeLength = 24 * 1024;

    // The engine is made by the factory on first need; a factory that gives nothing is not asked
    // again.
    explicit DefaultCodeHighlighter(EngineFactory makeEngine = defaultEngineFactory());
    ~DefaultCodeHighlighter() override;

    static EngineFactory defaultEngineFactory();

    // Counts of the requests, for benchmarks: those answered from the cache, and those the engine
    // coloured.
    struct Statistics {
        qsizetype requests = 0;
        qsizetype cacheHits = 0;
        qsizetype engineCalls = 0;
    };
    const Statistics &statistics() const { return statistics_; }

    CodeHighlighterTheme theme() const override { return theme_; }
    void setTheme(CodeHighlighterTheme theme) override;
    QCoro::Task<std::optional<StyledText>> highlight(QString code, std::optional<QString> language,
                                                     std::optional<CodeItemPlace> place) override;

private:
    // A request waiting for the engine; dropped when a newer one for its place came.
    struct Waiting {
        std::optional<CodeItemPlace> place;
        std::shared_ptr<Platform::Wakeup> wakeup;
        std::shared_ptr<bool> dropped;
    };

    Platform::SyntaxHighlighter *engine();
    StyledText styled(const Platform::HighlightOutcome &outcome) const;
    void dropWaiting(const CodeItemPlace &place);
    // The request that used the engine is done: the next one waiting gets it.
    void handOver();

    EngineFactory makeEngine_;
    CodeHighlighterTheme theme_ = CodeHighlighterTheme::Light;
    enum class EngineState { NotMade, Made, Failed } engineState_ = EngineState::NotMade;
    std::unique_ptr<Platform::SyntaxHighlighter> engine_;
    // Costs are code lengths: about 4 MB of code's worth of results.
    QCache<QString, StyledText> cache_{2 * 1024 * 1024};
    bool engineBusy_ = false;
    Statistics statistics_;
    std::deque<Waiting> waiting_;
    // Highlightings that resume after the highlighter went check this first.
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};

// The one highlighter of the process, made on first use. Main thread.
DefaultCodeHighlighter &sharedCodeHighlighter();
// Ends the process's highlighter, when one was made, with its script engine and the engine's thread,
// which must not outlive the application object: the app calls it once its views are gone and their
// work has finished. Main thread.
void endSharedCodeHighlighter();

} // namespace TVKMarkdown
