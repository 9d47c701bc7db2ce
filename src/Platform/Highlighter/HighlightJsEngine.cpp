#include "Platform/Highlighter/HighlightJsEngine.h"

#include "Platform/Async/MainThread.h"

#include <QFile>
#include <QJSEngine>
#include <QLoggingCategory>

#include <atomic>
#include <condition_variable>
#include <coroutine>
#include <mutex>
#include <thread>

namespace Platform {

namespace {

// Appended to the library: the one entry point we call, answering null for an unknown language.
const char kEntryPoint[] = R"(
var __vantrelHighlight = function (code, language, ignoreIllegals) {
    if (!hljs.getLanguage(language))
        return null;
    return hljs.highlight(language, code, ignoreIllegals).value;
};
)";

struct RawOutcome {
    HighlightOutcome::Status status = HighlightOutcome::Status::Failed;
    QString html;
};

// The library's output is its own small HTML: text with &amp; &lt; &gt; escaped and nested
// <span class="hljs-scope"> elements. Tokens carry the scopes around them, outermost first.
struct ScopedText {
    QString text;
    QStringList scopes;
};

QList<ScopedText> parseMarkup(const QString &html) {
    QList<ScopedText> out;
    QStringList scopes;
    QString text;
    auto flush = [&] {
        if (!text.isEmpty())
            out.append({text, scopes});
        text.clear();
    };
    static const QLatin1String open("<span class=\""), close("</span>");
    for (qsizetype i = 0; i < html.size();) {
        const QChar c = html.at(i);
        if (c == QLatin1Char('<')) {
            flush();
            if (QStringView(html).mid(i).startsWith(close)) {
                if (!scopes.isEmpty())
                    scopes.removeLast();
                i += close.size();
            } else {
                const qsizetype start = i + open.size();
                const qsizetype quote = html.indexOf(QLatin1Char('"'), start);
                const qsizetype end = html.indexOf(QLatin1Char('>'), quote);
                if (quote < 0 || end < 0)
                    break;
                QString scope = html.mid(start, quote - start).section(QLatin1Char(' '), 0, 0);
                if (scope.startsWith(QLatin1String("hljs-")))
                    scope.remove(0, 5);
                scopes.append(scope);
                i = end + 1;
            }
        } else if (c == QLatin1Char('&')) {
            const qsizetype end = html.indexOf(QLatin1Char(';'), i);
            if (end < 0)
                break;
            const QStringView entity = QStringView(html).mid(i, end - i + 1);
            text += entity == u"&lt;"   ? QLatin1Char('<')
                    : entity == u"&gt;" ? QLatin1Char('>')
                                        : QLatin1Char('&');
            i = end + 1;
        } else {
            text += c;
            ++i;
        }
    }
    flush();
    return out;
}

} // namespace

struct HighlightJsEngine::Script {
    explicit Script(QString path, std::chrono::milliseconds timeBound)
        : path(std::move(path))
        , timeBound(timeBound)
        , watchdog([this] { watch(); }) {}

    ~Script() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        watchdog.join();
    }

    // Engine thread.
    bool ensureLoaded() {
        if (loaded || failed)
            return loaded;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            failed = true;
            return false;
        }
        auto made = std::make_unique<QJSEngine>();
        // The library exports itself onto `self` when there is no module system, and writes its
        // notices (an end-of-life notice on the first call) to a console that stays quiet here.
        made->globalObject().setProperty(QStringLiteral("self"), made->globalObject());
        made->evaluate(QStringLiteral(
            "var console = { log: function () {}, warn: function () {}, error: function () {} };"));
        const QJSValue result =
            made->evaluate(QString::fromUtf8(file.readAll()) + QLatin1String(kEntryPoint), path);
        entryPoint = made->globalObject().property(QStringLiteral("__vantrelHighlight"));
        loaded = !result.isError() && entryPoint.isCallable();
        failed = !loaded;
        std::lock_guard lock(mutex);
        engine = std::move(made);
        return loaded;
    }

    // Engine thread.
    RawOutcome run(quint64 call, const QString &code, const QString &language, bool ignoreIllegals) {
        if (!ensureLoaded())
            return {};
        {
            std::lock_guard lock(mutex);
            running = call;
            deadline = std::chrono::steady_clock::now() + timeBound;
        }
        wake.notify_all();
        const QJSValue value =
            entryPoint.call({QJSValue(code), QJSValue(language), QJSValue(ignoreIllegals)});
        {
            std::lock_guard lock(mutex);
            running = 0;
            deadline.reset();
            engine->setInterrupted(false);
        }
        if (value.isError() || value.isUndefined()) {
            return {};
        }
        if (value.isNull())
            return {HighlightOutcome::Status::UnknownLanguage, {}};
        return {HighlightOutcome::Status::Highlighted, value.toString()};
    }

    // Engine thread, when the thread ends: the engine goes on the thread that made it.
    void unload() {
        entryPoint = QJSValue();
        std::lock_guard lock(mutex);
        engine.reset();
    }

    void interruptRunning() {
        std::lock_guard lock(mutex);
        if (running != 0)
            engine->setInterrupted(true);
    }

private:
    // The watchdog thread: interrupts a highlighting that runs past its deadline. The engine's
    // thread is busy in the script meanwhile, so the bound has to be kept from outside it.
    void watch() {
        std::unique_lock lock(mutex);
        while (!stopping) {
            if (!deadline) {
                wake.wait(lock);
                continue;
            }
            const auto due = *deadline;
            if (wake.wait_until(lock, due) == std::cv_status::timeout && deadline == due && running != 0) {
                engine->setInterrupted(true);
                deadline.reset();
            }
        }
    }

    const QString path;
    const std::chrono::milliseconds timeBound;
    bool loaded = false;
    bool failed = false;
    QJSValue entryPoint;

    std::mutex mutex; // guards what the watchdog and the main thread read
    std::condition_variable wake;
    std::unique_ptr<QJSEngine> engine;
    quint64 running = 0;
    std::optional<std::chrono::steady_clock::time_point> deadline;
    bool stopping = false;
    std::thread watchdog; // last: starts once everything above is made
};

// A highlighting handed to the engine's thread: the thread runs it and resumes its caller, or, when
// the engine goes first and the thread's queue is dropped with it, the engine resumes the caller with
// a failed outcome.
struct HighlightJsEngine::Call {
    std::coroutine_handle<> caller;
    RawOutcome result;
    std::atomic<bool> answered = false;
};

namespace {

// Runs fn on the engine's thread and resumes the awaiting coroutine on the main thread.
template <typename F>
class ThreadAwaiter {
public:
    ThreadAwaiter(QObject *context, std::shared_ptr<HighlightJsEngine::Call> call, F fn)
        : context_(context)
        , call_(std::move(call))
        , fn_(std::move(fn)) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) {
        call_->caller = handle;
        QMetaObject::invokeMethod(
            context_,
            [call = call_, fn = std::move(fn_)]() mutable {
                call->result = fn();
                call->answered = true;
                postToMain([call] { call->caller.resume(); });
            },
            Qt::QueuedConnection);
    }
    RawOutcome await_resume() { return std::move(call_->result); }

private:
    QObject *context_;
    std::shared_ptr<HighlightJsEngine::Call> call_;
    F fn_;
};

} // namespace

QString HighlightJsEngine::defaultScriptPath() {
    return QStringLiteral("/usr/share/javascript/highlight.js/highlight.min.js");
}

namespace {

// The script compiler reports every function of the library that reads a variable before its
// declaration (legal in the library's JavaScript); those lines say nothing about our program.
QLoggingCategory::CategoryFilter previousFilter = nullptr;

void quietScriptCompiler(QLoggingCategory *category) {
    if (previousFilter)
        previousFilter(category);
    if (qstrcmp(category->categoryName(), "qt.qml.compiler") == 0)
        category->setEnabled(QtWarningMsg, false);
}

} // namespace

std::unique_ptr<HighlightJsEngine> HighlightJsEngine::make(const QString &scriptPath,
                                                           std::chrono::milliseconds timeBound) {
    if (!QFile::exists(scriptPath))
        return nullptr;
    static std::once_flag filtered;
    std::call_once(filtered, [] { previousFilter = QLoggingCategory::installFilter(quietScriptCompiler); });
    return std::unique_ptr<HighlightJsEngine>(new HighlightJsEngine(scriptPath, timeBound));
}

HighlightJsEngine::HighlightJsEngine(const QString &scriptPath, std::chrono::milliseconds timeBound)
    : threadContext_(new QObject)
    , script_(std::make_shared<Script>(scriptPath, timeBound))
    , theme_(*HighlightTheme::named(QStringLiteral("xcode"))) {
    thread_.setObjectName(QStringLiteral("HighlightJsEngine"));
    threadContext_->moveToThread(&thread_);
    // The engine is made on the thread and must go there too.
    QObject::connect(
        &thread_, &QThread::finished, threadContext_, [script = script_] { script->unload(); },
        Qt::DirectConnection);
    thread_.start();
}

HighlightJsEngine::~HighlightJsEngine() {
    script_->interruptRunning();
    thread_.quit();
    thread_.wait();
    // Highlightings still queued are dropped with the thread's queue: their callers resume on a later
    // turn, as with any answer, with a failed outcome, so none is left suspended forever.
    delete threadContext_;
    for (const auto &pending : std::as_const(calls_))
        if (const auto call = pending.lock(); call && !call->answered)
            postToMain([call] { call->caller.resume(); });
}

bool HighlightJsEngine::setTheme(const QString &name) {
    auto theme = HighlightTheme::named(name);
    if (!theme)
        return false;
    theme_ = std::move(*theme);
    return true;
}

void HighlightJsEngine::setIgnoreIllegals(bool ignore) {
    ignoreIllegals_ = ignore;
}

QCoro::Task<HighlightOutcome> HighlightJsEngine::highlight(QString code, QString language) {
    const HighlightTheme theme = theme_;
    const quint64 id = ++nextCall_;
    auto call = std::make_shared<Call>();
    std::erase_if(calls_, [](const std::weak_ptr<Call> &pending) { return pending.expired(); });
    calls_.push_back(call);
    // A named awaiter: GCC 12 destroys temporaries of a co_await expression twice.
    ThreadAwaiter awaiter(threadContext_, std::move(call),
                          [script = script_, id, code, language, ignore = ignoreIllegals_] {
                              return script->run(id, code, language, ignore);
                          });
    const RawOutcome raw = co_await awaiter;
    HighlightOutcome outcome;
    outcome.status = raw.status;
    outcome.foreground = theme.foreground;
    if (raw.status == HighlightOutcome::Status::Highlighted) {
        for (const auto &piece : parseMarkup(raw.html))
            outcome.tokens.append({piece.text, theme.styleFor(piece.scopes)});
    }
    co_return outcome;
}

} // namespace Platform
