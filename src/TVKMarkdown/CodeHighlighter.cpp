/*
 * Colours code for display: a request is answered from a cache of styled results or sent to a
 * syntax highlighter that is created on first need. The engine takes one request at a time, so
 * highlight() either marks it busy or queues, and each finished request passes it on through
 * handOver(). Engine tokens become styled text, which is cached under theme, language and a digest
 * of the code. As coroutines can outlive the highlighter, they test a weak pointer to its lifetime
 * token after each wait, before touching a member.
 */
#include "TVKMarkdown/CodeHighlighter.h"

#include "Platform/Async/MainThread.h"
#include "Platform/Highlighter/HighlightJsEngine.h"
#include "TVKMarkdown/MarkdownLog.h"

#include <QCryptographicHash>

#include <utility>

namespace TVKMarkdown {

namespace {

// Serves twice: for code without a language, and as the second try when the engine doesn't know
// the language named.
const QString kDefaultLanguage = QStringLiteral("java");

// Hashing keeps keys short however long the code is: light Java code gives "xcode", "java" and 64
// hex digits, separated by newlines.
QString cacheKey(const QString &code, const QString &language, CodeHighlighterTheme theme) {
    const QByteArray digest = QCryptographicHash::hash(code.toUtf8(), QCryptographicHash::Sha256);
    return themeName(theme) + QLatin1Char('\n') + language + QLatin1Char('\n') +
           QString::fromLatin1(digest.toHex());
}

} // namespace

QString themeName(CodeHighlighterTheme theme) {
    return theme == CodeHighlighterTheme::Dark ? QStringLiteral("atom-one-dark") : QStringLiteral("xcode");
}

DefaultCodeHighlighter::EngineFactory DefaultCodeHighlighter::defaultEngineFactory() {
    return [] { return std::unique_ptr<Platform::SyntaxHighlighter>(Platform::HighlightJsEngine::make()); };
}

DefaultCodeHighlighter::DefaultCodeHighlighter(EngineFactory makeEngine)
    : makeEngine_(std::move(makeEngine)) {}

// The lifetime token is released with the members, after this body, so the weak pointers held by
// suspended requests expire. Without the wake-ups those coroutines would stay suspended.
DefaultCodeHighlighter::~DefaultCodeHighlighter() {
    // Requests still waiting resume later, find the highlighter gone and give nothing.
    for (const auto &request : waiting_)
        request.wakeup->wake();
}

Platform::SyntaxHighlighter *DefaultCodeHighlighter::engine() {
    // The state, not the pointer, decides whether to ask the factory: after a failure engine_ is
    // null too, and testing it would repeat the attempt and the log entry with every request.
    if (engineState_ == EngineState::NotMade) {
        engine_ = makeEngine_();
        engineState_ = engine_ ? EngineState::Made : EngineState::Failed;
        if (engine_) {
            engine_->setTheme(themeName(theme_));
            engine_->setIgnoreIllegals(true);
        } else {
            markdownLog().error(QStringLiteral("Failed to make the syntax highlighter."));
        }
    }
    return engine_.get();
}

void DefaultCodeHighlighter::setTheme(CodeHighlighterTheme theme) {
    Platform::assertMainThread();
    const CodeHighlighterTheme previous = theme_;
    theme_ = theme;
    if (theme == previous)
        return;
    // An engine made now starts with the new theme already.
    if (engineState_ == EngineState::NotMade) {
        // engine() reads theme_, so the assignment above has to come first.
        engine();
        return;
    }
    if (engine_)
        engine_->setTheme(themeName(theme));
}

StyledText DefaultCodeHighlighter::styled(const Platform::HighlightOutcome &outcome) const {
    StyledText text;
    SharedAttributes last;
    // Points into outcome.tokens, which outlives the loop. Neighbouring tokens of equal style
    // share one attributes object: styles A, A, B create two objects, not three.
    const Platform::HighlightStyle *lastStyle = nullptr;
    for (const auto &token : outcome.tokens) {
        if (!lastStyle || token.style != *lastStyle) {
            TextAttributes attributes;
            FontSpec font = FontSpec::monospacedSystem(14);
            font.weight = token.style.bold ? QFont::Bold : QFont::Normal;
            font.italic = token.style.italic;
            attributes.font = font;
            attributes.foregroundColor = token.style.color.value_or(outcome.foreground);
            attributes.backgroundColor = token.style.background;
            if (token.style.underline)
                attributes.underline = UnderlineStyle::Single;
            last = std::make_shared<const TextAttributes>(std::move(attributes));
            lastStyle = &token.style;
        }
        text.append(token.text, last);
    }
    return text;
}

// Removes queued requests only; one that already has the engine runs to its end. The flag is set
// before the wake-up so that the resumed coroutine sees it and leaves without using the engine.
void DefaultCodeHighlighter::dropWaiting(const CodeItemPlace &place) {
    for (auto it = waiting_.begin(); it != waiting_.end();) {
        if (it->place == place) {
            *it->dropped = true;
            it->wakeup->wake();
            it = waiting_.erase(it);
        } else {
            ++it;
        }
    }
}

void DefaultCodeHighlighter::handOver() {
    if (waiting_.empty()) {
        engineBusy_ = false;
        return;
    }
    // The engine stays taken: it passes straight to the next request.
    Waiting next = std::move(waiting_.front());
    // engineBusy_ stays true here, so a request arriving before the woken one resumes joins the
    // queue instead of taking the engine as well.
    waiting_.pop_front();
    next.wakeup->wake();
}

QCoro::Task<std::optional<StyledText>> DefaultCodeHighlighter::highlight(QString code,
                                                                         std::optional<QString> language,
                                                                         std::optional<CodeItemPlace> place) {
    Platform::assertMainThread();
    // Comes before the size and cache checks, so a newer request replaces the waiting one even
    // when it is itself too long or answered at once.
    if (place)
        dropWaiting(*place);
    ++statistics_.requests;
    if (code.size() > kMaxCodeLength)
        co_return std::nullopt;
    const QString requested = language.value_or(kDefaultLanguage);
    if (const StyledText *cached = cache_.object(cacheKey(code, requested, theme_))) {
        ++statistics_.cacheHits;
        co_return *cached;
    }
    Platform::SyntaxHighlighter *made = engine();
    if (!made)
        co_return std::nullopt;

    const std::weak_ptr<int> alive = lifetime_;
    if (engineBusy_) {
        // The local copy shares the wake-up and the flag with the queue entry, which is erased
        // before this coroutine resumes.
        Waiting request{place, Platform::Wakeup::make(), std::make_shared<bool>(false)};
        waiting_.push_back(request);
        co_await request.wakeup->wait();
        // Order matters: the lifetime test comes first. A dropped request was never given the
        // engine, so it must not call handOver().
        if (alive.expired() || *request.dropped)
            co_return std::nullopt;
    } else {
        engineBusy_ = true;
    }
    // The theme may have changed while the request waited; the engine colours with the current one.
    const QString key = cacheKey(code, requested, theme_);
    // An earlier request may have stored this result during the wait. By now this one holds the
    // engine, so even a cache hit has to hand it over.
    if (const StyledText *cached = cache_.object(key)) {
        ++statistics_.cacheHits;
        const StyledText text = *cached;
        handOver();
        co_return text;
    }
    ++statistics_.engineCalls;
    Platform::HighlightOutcome outcome = co_await made->highlight(code, requested);
    if (alive.expired())
        co_return std::nullopt;
    // The engine stays taken through the second try. Its result is later cached under the language
    // requested, so the same code under the same unknown name skips both calls next time.
    if (outcome.status == Platform::HighlightOutcome::Status::UnknownLanguage) {
        outcome = co_await made->highlight(code, kDefaultLanguage);
        if (alive.expired())
            co_return std::nullopt;
    }
    // Precedes the status check so that a failed highlighting also releases the engine; otherwise
    // the queue would stall.
    handOver();
    if (outcome.status != Platform::HighlightOutcome::Status::Highlighted) {
        markdownLog().warn(QStringLiteral("Failed to highlight code."), {},
                           {{QStringLiteral("language"), requested}});
        co_return std::nullopt;
    }
    StyledText text = styled(outcome);
    // The cache owns the new copy. The cost is at least 1, also for empty code; with the limit of
    // 2,097,152, about 85 results of the longest accepted code (24,576) fit.
    cache_.insert(key, new StyledText(text), qMax<qsizetype>(1, code.size()));
    co_return text;
}

namespace {
// Not a static object: its engine's thread may still be busy when static destructors run, after the
// application object went. The app ends it before that.
DefaultCodeHighlighter *sharedInstance = nullptr;
} // namespace

DefaultCodeHighlighter &sharedCodeHighlighter() {
    Platform::assertMainThread();
    if (!sharedInstance)
        sharedInstance = new DefaultCodeHighlighter;
    return *sharedInstance;
}

void endSharedCodeHighlighter() {
    Platform::assertMainThread();
    // Clears the pointer before the destructor runs. Without an instance this deletes null, which
    // does nothing.
    delete std::exchange(sharedInstance, nullptr);
}

} // namespace TVKMarkdown
