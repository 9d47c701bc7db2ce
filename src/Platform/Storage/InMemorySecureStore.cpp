/*
 * Keeps byte values in a hash and serves reads, writes and removes as coroutines that finish on a
 * later main-thread turn. Each public operation settles its injected failure first, then hands
 * that result and the shared state to a static coroutine. The coroutine waits one turn, throws the
 * failure if there is one, and only then touches the items.
 */
#include "Platform/Storage/InMemorySecureStore.h"

#include "Platform/Async/MainThread.h"

#include <coroutine>

namespace Platform {
namespace {

// Resumes the awaiting coroutine from a queued main-thread call, as the keychain job's signal does.
// Posted calls run in posting order, so operations land in call order.
struct LaterTurn {
    // Suspending even when the outcome is already known keeps injected failures as late as
    // successes.
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) const {
        postToMain([handle] { handle.resume(); });
    }
    void await_resume() const noexcept {}
};

} // namespace

InMemorySecureStore::InMemorySecureStore()
    : state_(std::make_shared<State>()) {}

QCoro::Task<QByteArray> InMemorySecureStore::read(QString key) {
    assertMainThread("InMemorySecureStore::read");
    // This is a plain function, not a coroutine, so the failure is taken before it returns and no
    // coroutine frame keeps a pointer to the store.
    return readItem(state_, takeFailure(Operation::read), std::move(key));
}

QCoro::Task<void> InMemorySecureStore::write(QString key, QByteArray value) {
    assertMainThread("InMemorySecureStore::write");
    return writeItem(state_, takeFailure(Operation::write), std::move(key), std::move(value));
}

QCoro::Task<void> InMemorySecureStore::remove(QString key) {
    assertMainThread("InMemorySecureStore::remove");
    return removeItem(state_, takeFailure(Operation::remove), std::move(key));
}

void InMemorySecureStore::failNext(Operation operation, Code code) {
    state_->nextFailures[operation].push_back(code);
}

void InMemorySecureStore::setFailure(Operation operation, std::optional<Code> code) {
    if (code)
        state_->failures[operation] = *code;
    else
        state_->failures.erase(operation);
}

std::optional<QByteArray> InMemorySecureStore::item(const QString &key) const {
    const auto it = state_->items.constFind(key);
    if (it == state_->items.constEnd())
        return std::nullopt;
    return *it;
}

void InMemorySecureStore::setItem(const QString &key, const QByteArray &value) {
    state_->items.insert(key, value);
}

std::optional<InMemorySecureStore::Code> InMemorySecureStore::takeFailure(Operation operation) {
    // A standing failure returns before the queue is touched, so queued ones wait. With one
    // failNext(read, notFound) queued and setFailure(read, other) set, reads throw other until it
    // is cleared, then one read throws notFound.
    if (const auto it = state_->failures.find(operation); it != state_->failures.end())
        return it->second;
    auto &queue = state_->nextFailures[operation];
    if (queue.empty())
        return std::nullopt;
    const Code code = queue.front();
    queue.pop_front();
    return code;
}

QCoro::Task<QByteArray> InMemorySecureStore::readItem(std::shared_ptr<State> state,
                                                      std::optional<Code> failure, QString key) {
    co_await LaterTurn{};
    if (failure)
        throw SecureStoreError(Operation::read, *failure, key);
    // The lookup happens after the turn, so a read called right after a write of the same key
    // finds the new value.
    const auto it = state->items.constFind(key);
    if (it == state->items.constEnd())
        throw SecureStoreError(Operation::read, Code::notFound, key);
    co_return *it;
}

QCoro::Task<void> InMemorySecureStore::writeItem(std::shared_ptr<State> state, std::optional<Code> failure,
                                                 QString key, QByteArray value) {
    co_await LaterTurn{};
    // Throwing before the insert leaves the key's old value in place.
    if (failure)
        throw SecureStoreError(Operation::write, *failure, key);
    state->items.insert(key, value);
}

QCoro::Task<void> InMemorySecureStore::removeItem(std::shared_ptr<State> state, std::optional<Code> failure,
                                                  QString key) {
    co_await LaterTurn{};
    if (failure)
        throw SecureStoreError(Operation::remove, *failure, key);
    // The hash reports whether it removed anything, so of two removes of one stored key the second
    // throws notFound.
    if (!state->items.remove(key))
        throw SecureStoreError(Operation::remove, Code::notFound, key);
}

} // namespace Platform
