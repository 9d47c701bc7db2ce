#pragma once
// What the reader's tests share: a response body the test feeds by hand, a decoder of JSON objects,
// a logger that keeps its lines, and draining a stream into its values and its terminal error.
#include "EventSource/EventSource.h"

#include "Platform/Async/Wakeup.h"
#include "Support/Errors.h"
#include "Support/RecordingLogger.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <deque>
#include <stdexcept>

namespace EventSourceTestSupport {

// The transfer behind a FakeBody, kept by the test.
struct Transfer {
    std::deque<QByteArray> chunks;
    bool ended = true;          // after the chunks: the end of the body, or wait for more
    std::exception_ptr failure; // after the chunks: thrown instead of the end
    int reads = 0;
    bool stopped = false; // the body was destroyed: the transfer is over
    std::shared_ptr<Platform::Wakeup> waiting;

    void push(QByteArray chunk) {
        chunks.push_back(std::move(chunk));
        if (auto wakeup = std::exchange(waiting, nullptr))
            wakeup->wake();
    }
};

class FakeBody {
public:
    explicit FakeBody(std::shared_ptr<Transfer> transfer)
        : transfer_(std::move(transfer)) {}
    ~FakeBody() { transfer_->stopped = true; }

    QCoro::Task<std::optional<QByteArray>> read(std::stop_token stop) {
        ++transfer_->reads;
        while (true) {
            if (stop.stop_requested())
                throw Platform::CancelledError();
            if (!transfer_->chunks.empty()) {
                QByteArray chunk = std::move(transfer_->chunks.front());
                transfer_->chunks.pop_front();
                co_return chunk;
            }
            if (transfer_->failure)
                std::rethrow_exception(transfer_->failure);
            if (transfer_->ended)
                co_return std::nullopt;
            transfer_->waiting = Platform::Wakeup::make();
            co_await transfer_->waiting->wait(stop);
        }
    }

private:
    std::shared_ptr<Transfer> transfer_;
};

class LostConnection : public Platform::Error {
public:
    LostConnection()
        : Error("the connection was lost") {}
};

// JSON objects, as compact text.
inline EventSource::ValueDecoder<QString> objectDecoder() {
    return {QStringLiteral("TestValue"), [](QByteArrayView data) {
                QJsonParseError error;
                const QJsonDocument document = QJsonDocument::fromJson(data.toByteArray(), &error);
                if (error.error != QJsonParseError::NoError || !document.isObject())
                    throw std::runtime_error("not an object");
                return QString::fromUtf8(document.toJson(QJsonDocument::Compact));
            }};
}

using CapturingLogger = TestSupport::RecordingLogger;

template <typename T>
struct Drained {
    QList<T> values;
    std::exception_ptr error;
};

// Every value up to the end of the stream, and the error it ended with.
template <typename T>
QCoro::Task<Drained<T>> drain(Platform::AsyncStream<T> stream) {
    Drained<T> drained;
    try {
        while (std::optional<T> value = co_await stream.next())
            drained.values.append(std::move(*value));
    } catch (...) {
        drained.error = std::current_exception();
    }
    co_return drained;
}

using TestSupport::as;

} // namespace EventSourceTestSupport
