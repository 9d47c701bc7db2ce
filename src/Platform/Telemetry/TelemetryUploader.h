#pragma once
// The transport shared by our monitoring, crash-reporting and analytics clients: records are queued
// from any thread without blocking, and sent in batches as one JSON array per POST to the configured
// endpoint (IntakeUpload.h). Nothing is sent when no endpoint is configured. The queue is bounded:
// when the endpoint is down and the queue is full the oldest records are dropped and counted, and a
// batch that could not be delivered (no answer, 5xx, 408, 429) goes back to the front of the queue
// for the next attempt. A batch the endpoint refuses (another 4xx) would be refused again and block
// every later one: it is dropped, counted and logged (the count and the status, never a record), and
// sending goes on. When the refusal is of the content (400, 413, 422), one bad record would take the
// good ones with it, so the batch is split in halves that are sent in turn, down to single records:
// only what the endpoint refuses is dropped, at about 2k·log2(n) requests for k refused records of
// n. One batch is on the wire at a time. Sending never reports to the caller.
#include "Platform/Async/AsyncMutex.h"
#include "Platform/Async/Clock.h"
#include "Platform/Async/TaskHandle.h"

#include <QJsonObject>
#include <QUrl>

#include <chrono>
#include <deque>
#include <memory>
#include <mutex>

class QNetworkAccessManager;

namespace Platform {

class TelemetryUploader {
public:
    struct Options {
        QUrl endpoint;
        std::size_t maxQueued = 1000;
        std::size_t batchSize = 100;
        std::chrono::milliseconds interval{5000};
    };

    // Main thread. The periodic send runs on clock until the uploader is destroyed.
    TelemetryUploader(Options options, std::shared_ptr<Clock> clock);
    ~TelemetryUploader();
    TelemetryUploader(const TelemetryUploader &) = delete;
    TelemetryUploader &operator=(const TelemetryUploader &) = delete;

    // Any thread; never blocks on the network.
    void enqueue(QJsonObject record);

    enum class FlushResult {
        sent,          // the queue is empty and no batch is on the wire: every record went or was dropped
        kept,          // a batch could not be delivered: it and the records after it stay queued
        deadlinePassed // time ran out first: what has not gone stays queued
    };

    // Main thread: waits for a batch already on the wire, then sends everything queued, batch by
    // batch, until the queue is empty, a batch cannot be delivered, or the deadline (on the clock)
    // passes; a batch of its own still on the wire then goes back to the queue.
    QCoro::Task<FlushResult> flush(std::chrono::milliseconds deadline = std::chrono::seconds(60));

    std::size_t queuedCount() const;
    // Records dropped because the queue was full or the endpoint refused them, since creation.
    std::size_t droppedCount() const;
    bool isEnabled() const { return options_.endpoint.isValid() && !options_.endpoint.isEmpty(); }

private:
    struct Shared {
        std::mutex mutex;
        std::deque<QJsonObject> queue;
        std::size_t dropped = 0;
        // Requested when the uploader goes: ends a batch on the wire instead of waiting for it.
        std::stop_source stop;
        // Held while a batch is on the wire, by the periodic send or a flush.
        AsyncMutex sending;
    };

    static QCoro::Task<void> sendLoop(std::shared_ptr<Shared> shared, Options options,
                                      std::shared_ptr<Clock> clock,
                                      std::shared_ptr<QNetworkAccessManager> network, std::stop_token stop);
    // Sends the next batch of the queue; false when it could not be delivered (it is queued again).
    static QCoro::Task<bool> sendBatch(std::shared_ptr<Shared> shared, Options options,
                                       std::shared_ptr<QNetworkAccessManager> network, std::stop_token stop);
    static QCoro::Task<void> stopAfter(std::shared_ptr<Clock> clock, std::chrono::milliseconds duration,
                                       std::shared_ptr<std::stop_source> source, std::stop_token stop);

    Options options_;
    std::shared_ptr<Clock> clock_;
    std::shared_ptr<Shared> shared_;
    std::shared_ptr<QNetworkAccessManager> network_;
    TaskHandle loop_;
};

} // namespace Platform
