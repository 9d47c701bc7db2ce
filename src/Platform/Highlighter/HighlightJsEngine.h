#pragma once
// HighlightJsEngine: the syntax highlighter over highlight.js (Debian's libjs-highlight.js), run in
// a QJSEngine that lives on one thread of its own and gets every call queued. The engine is made
// and the script loaded on that thread on first use; a script that does not load leaves every
// highlighting failed. One highlighting is bounded in time: past the bound the script is
// interrupted and the highlighting fails.
#include "Platform/Highlighter/HighlightTheme.h"

#include <QThread>

#include <chrono>
#include <memory>
#include <vector>

namespace Platform {

class HighlightJsEngine final : public SyntaxHighlighter {
public:
    static QString defaultScriptPath();

    // Nothing when the script file cannot be read.
    static std::unique_ptr<HighlightJsEngine>
    make(const QString &scriptPath = defaultScriptPath(),
         std::chrono::milliseconds timeBound = std::chrono::seconds(2));
    ~HighlightJsEngine() override;

    bool setTheme(const QString &name) override;
    void setIgnoreIllegals(bool ignore) override;
    QCoro::Task<HighlightOutcome> highlight(QString code, QString language) override;

    struct Script; // the engine's state, on its thread, with the watchdog that bounds a call
    struct Call;   // one highlighting, from its caller to its answer

private:
    HighlightJsEngine(const QString &scriptPath, std::chrono::milliseconds timeBound);

    QThread thread_;
    QObject *threadContext_; // lives on thread_, receives the queued calls
    std::shared_ptr<Script> script_;
    HighlightTheme theme_;
    bool ignoreIllegals_ = false;
    quint64 nextCall_ = 0;
    // The highlightings handed to the thread whose callers still wait (those gone have expired).
    std::vector<std::weak_ptr<Call>> calls_;
};

} // namespace Platform
