#pragma once
// A stream of values with one consumer and one producer coroutine, with back-pressure: the
// producer's send() suspends while `capacity` values are undelivered, so a slow consumer slows the
// producer (and, for a network producer with a bounded read buffer, the TCP connection) instead of
// growing a buffer. next() gives a value, std::nullopt at the end, or rethrows the producer's error.
// Destroying the stream requests stop: the producer sees it on its next resume (send() returns false,
// its own waits on the stop token end) and ends by itself; its frame is never destroyed from outside.
// Main thread.
#include "Platform/Async/Spawn.h"
#include "Platform/Async/Wakeup.h"

#include <deque>
#include <optional>
#include <vector>

namespace Platform {

template <typename T>
class AsyncStream {
    struct State {
        std::deque<T> buffer;
        std::size_t capacity = 16;
        bool finished = false;
        std::exception_ptr error;
        std::stop_source stop;
        std::shared_ptr<Wakeup> consumer;
        std::shared_ptr<Wakeup> producer;
    };

public:
    // The producer's end of the stream.
    class Sink {
    public:
        // Delivers value; suspends while the buffer is full. False when the consumer is gone and the
        // producer should stop.
        QCoro::Task<bool> send(T value) const {
            std::vector<T> values;
            values.push_back(std::move(value));
            return sendOn(state_, std::move(values));
        }
        // Delivers values in order, waking the consumer once for all of them (more often only while
        // the buffer is full); then as send().
        QCoro::Task<bool> sendAll(std::vector<T> values) const { return sendOn(state_, std::move(values)); }
        std::stop_token stopToken() const { return state_->stop.get_token(); }

    private:
        friend class AsyncStream;
        explicit Sink(std::shared_ptr<State> state)
            : state_(std::move(state)) {}
        std::shared_ptr<State> state_;
    };

    AsyncStream() = default;
    AsyncStream(AsyncStream &&) noexcept = default;
    AsyncStream &operator=(AsyncStream &&other) noexcept {
        if (this != &other) {
            stopProducer();
            state_ = std::move(other.state_);
        }
        return *this;
    }
    ~AsyncStream() { stopProducer(); }

    // Starts producer(sink), a coroutine returning QCoro::Task<void>: its normal end ends the stream,
    // an exception it throws becomes the stream's terminal error.
    template <typename F>
    static AsyncStream start(F producer, std::size_t capacity = 16) {
        AsyncStream stream;
        stream.state_ = std::make_shared<State>();
        stream.state_->capacity = capacity;
        spawn(run(std::move(producer), stream.state_));
        return stream;
    }

    // The next value, std::nullopt at the end; rethrows the terminal error. A stop request on `stop`
    // ends this wait with CancelledError and leaves the stream as it was.
    QCoro::Task<std::optional<T>> next(std::stop_token stop = {}) { return nextOn(state_, std::move(stop)); }

private:
    void stopProducer() {
        if (!state_)
            return;
        state_->stop.request_stop();
        if (auto producer = std::exchange(state_->producer, nullptr))
            producer->wake();
    }

    template <typename F>
    static QCoro::Task<void> run(F producer, std::shared_ptr<State> state) {
        try {
            co_await producer(Sink(state));
        } catch (...) {
            state->error = std::current_exception();
        }
        state->finished = true;
        if (auto consumer = std::exchange(state->consumer, nullptr))
            consumer->wake();
    }

    static QCoro::Task<bool> sendOn(std::shared_ptr<State> state, std::vector<T> values) {
        assertMainThread("AsyncStream::Sink::send");
        if (state->stop.stop_requested())
            co_return false;
        std::size_t next = 0;
        while (true) {
            const std::size_t before = next;
            while (next < values.size() && state->buffer.size() < state->capacity)
                state->buffer.push_back(std::move(values[next++]));
            if (next > before) {
                if (auto consumer = std::exchange(state->consumer, nullptr))
                    consumer->wake();
            }
            // Room left once all are in: done. Full: wait for the consumer, then add the rest.
            if (state->buffer.size() < state->capacity)
                break;
            state->producer = Wakeup::make();
            co_await state->producer->wait();
            if (state->stop.stop_requested())
                co_return false;
        }
        co_return true;
    }

    static QCoro::Task<std::optional<T>> nextOn(std::shared_ptr<State> state, std::stop_token stop) {
        assertMainThread("AsyncStream::next");
        if (!state)
            throw Error("AsyncStream::next on an empty stream");
        while (state->buffer.empty() && !state->finished) {
            state->consumer = Wakeup::make();
            auto wakeup = state->consumer;
            try {
                co_await wakeup->wait(stop);
            } catch (const CancelledError &) {
                if (state->consumer == wakeup)
                    state->consumer = nullptr;
                throw;
            }
        }
        if (!state->buffer.empty()) {
            std::optional<T> value(std::move(state->buffer.front()));
            state->buffer.pop_front();
            if (auto producer = std::exchange(state->producer, nullptr))
                producer->wake();
            co_return value;
        }
        if (state->error)
            std::rethrow_exception(state->error);
        co_return std::nullopt;
    }

    std::shared_ptr<State> state_;
};

} // namespace Platform
