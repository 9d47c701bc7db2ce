#include "Platform/Telemetry/TelemetryUploader.h"

#include "Platform/Http/Request.h"
#include "Platform/Telemetry/IntakeUpload.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>

namespace Platform {

TelemetryUploader::TelemetryUploader(Options options, std::shared_ptr<Clock> clock)
    : options_(std::move(options))
    , clock_(std::move(clock))
    , shared_(std::make_shared<Shared>()) {
    assertMainThread("TelemetryUploader");
    if (!isEnabled())
        return;
    // Telemetry carries no cookies of the signed-in session.
    network_ = std::shared_ptr<QNetworkAccessManager>(new QNetworkAccessManager,
                                                      [](QNetworkAccessManager *n) { n->deleteLater(); });
    loop_ = TaskHandle::start(
        [shared = shared_, options = options_, clock = clock_, network = network_](std::stop_token stop) {
            return sendLoop(shared, options, clock, network, std::move(stop));
        });
}

TelemetryUploader::~TelemetryUploader() {
    shared_->stop.request_stop();
}

void TelemetryUploader::enqueue(QJsonObject record) {
    if (!isEnabled())
        return;
    std::lock_guard lock(shared_->mutex);
    shared_->queue.push_back(std::move(record));
    while (shared_->queue.size() > options_.maxQueued) {
        shared_->queue.pop_front();
        ++shared_->dropped;
    }
}

std::size_t TelemetryUploader::queuedCount() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->queue.size();
}

std::size_t TelemetryUploader::droppedCount() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->dropped;
}

QCoro::Task<TelemetryUploader::FlushResult> TelemetryUploader::flush(std::chrono::milliseconds deadline) {
    assertMainThread("TelemetryUploader::flush");
    if (!isEnabled())
        co_return FlushResult::sent;
    // Copies only: the uploader may be destroyed while a batch is on the wire.
    auto shared = shared_;
    auto options = options_;
    auto network = network_;
    // Ends this flush's wait and its batch on the wire: at the deadline, or when the uploader goes.
    auto stop = std::make_shared<std::stop_source>();
    const std::stop_callback onGone(shared->stop.get_token(), [stop] { stop->request_stop(); });
    const TaskHandle timer = TaskHandle::start([clock = clock_, deadline, stop](std::stop_token cancel) {
        return stopAfter(clock, deadline, stop, std::move(cancel));
    });
    try {
        while (true) {
            // A batch the periodic send has on the wire is waited for: its records are in no queue.
            const AsyncMutex::Guard turn = co_await shared->sending.lock(stop->get_token());
            {
                std::lock_guard lock(shared->mutex);
                if (shared->queue.empty())
                    co_return FlushResult::sent;
            }
            if (!co_await sendBatch(shared, options, network, stop->get_token()))
                break;
        }
    } catch (const CancelledError &) {
    }
    co_return stop->stop_requested() && !shared->stop.stop_requested() ? FlushResult::deadlinePassed
                                                                       : FlushResult::kept;
}

QCoro::Task<void> TelemetryUploader::stopAfter(std::shared_ptr<Clock> clock,
                                               std::chrono::milliseconds duration,
                                               std::shared_ptr<std::stop_source> source,
                                               std::stop_token stop) {
    co_await clock->sleep(duration, stop);
    source->request_stop();
}

QCoro::Task<void> TelemetryUploader::sendLoop(std::shared_ptr<Shared> shared, Options options,
                                              std::shared_ptr<Clock> clock,
                                              std::shared_ptr<QNetworkAccessManager> network,
                                              std::stop_token stop) {
    while (!stop.stop_requested()) {
        co_await clock->sleep(options.interval, stop);
        while (!stop.stop_requested()) {
            const AsyncMutex::Guard turn = co_await shared->sending.lock(stop);
            {
                std::lock_guard lock(shared->mutex);
                if (shared->queue.empty())
                    break;
            }
            if (!co_await sendBatch(shared, options, network, stop))
                break;
        }
    }
}

namespace {

// A refusal of what was sent rather than of the request: a part of the batch may still be taken.
bool refusesContent(int status) {
    return status == 400 || status == 413 || status == 422;
}

QByteArray encode(const std::vector<QJsonObject> &records, std::size_t from, std::size_t to) {
    QJsonArray array;
    for (std::size_t i = from; i < to; ++i)
        array.append(records[i]);
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

} // namespace

QCoro::Task<bool> TelemetryUploader::sendBatch(std::shared_ptr<Shared> shared, Options options,
                                               std::shared_ptr<QNetworkAccessManager> network,
                                               std::stop_token stop) {
    if (stop.stop_requested())
        co_return false;
    std::vector<QJsonObject> batch;
    {
        std::lock_guard lock(shared->mutex);
        while (!shared->queue.empty() && batch.size() < options.batchSize) {
            batch.push_back(std::move(shared->queue.front()));
            shared->queue.pop_front();
        }
    }
    // The parts of the batch still to send, as [first, last) ranges: the next one at the back, so
    // from the front to the back they lie ever earlier in the batch.
    std::vector<std::pair<std::size_t, std::size_t>> parts;
    if (!batch.empty())
        parts.emplace_back(0, batch.size());
    while (!parts.empty()) {
        const std::size_t first = parts.back().first;
        const std::size_t last = parts.back().second;
        QByteArray json = encode(batch, first, last);
        // A batch still on the wire when the uploader goes is stopped through stop, so the network
        // manager and its thread do not outlive the uploader.
        IntakeAnswer answer{IntakeAnswer::Result::unavailable};
        try {
            answer = co_await uploadToIntake(network, options.endpoint, std::move(json),
                                             Http::BodyCap::telemetry, stop);
        } catch (const CancelledError &) {
        }
        if (answer.result == IntakeAnswer::Result::unavailable)
            break;
        parts.pop_back();
        if (answer.result == IntakeAnswer::Result::accepted)
            continue;
        if (refusesContent(answer.status) && last - first > 1) {
            const std::size_t middle = first + (last - first) / 2;
            parts.emplace_back(middle, last);
            parts.emplace_back(first, middle);
            continue;
        }
        const std::size_t count = last - first;
        {
            std::lock_guard lock(shared->mutex);
            shared->dropped += count;
        }
        qCWarning(platformLog).nospace()
            << "the telemetry endpoint refused " << count << (count == 1 ? " record" : " records")
            << " with status " << answer.status << "; dropped";
    }
    if (parts.empty())
        co_return true;
    std::lock_guard lock(shared->mutex);
    // Put what has not gone back in front, in order, keeping the newest records when the queue has
    // filled meanwhile.
    for (const auto &[first, last] : parts) {
        for (std::size_t i = last; i-- > first;)
            shared->queue.push_front(std::move(batch[i]));
    }
    while (shared->queue.size() > options.maxQueued) {
        shared->queue.pop_front();
        ++shared->dropped;
    }
    co_return false;
}

} // namespace Platform
