#pragma once
// Test helpers of the logging tests: a LoggingSystem of the test's own whose records are kept in
// memory (no endpoint), and a deterministic thread-safe random source.
#include "Logging/LoggingSystem.h"
#include "Support/RecordingLogger.h"

#include <QJsonArray>

#include <memory>
#include <mutex>
#include <vector>

namespace LoggingTestSupport {

// Cycles through the given numbers; thread-safe.
inline Platform::Monitoring::RandomSource sequence(std::vector<double> values) {
    struct State {
        std::mutex mutex;
        std::vector<double> values;
        std::size_t next = 0;
    };
    auto state = std::make_shared<State>();
    state->values = std::move(values);
    return [state] {
        std::lock_guard lock(state->mutex);
        const double value = state->values[state->next % state->values.size()];
        ++state->next;
        return value;
    };
}

// Records handed to the queues, by kind; thread-safe.
class Records {
public:
    std::function<void(Platform::Monitoring::RecordKind, const QJsonObject &)> tap() {
        return [this](Platform::Monitoring::RecordKind kind, const QJsonObject &record) {
            std::lock_guard lock(mutex_);
            (kind == Platform::Monitoring::RecordKind::log ? logs_ : rum_).append(record);
        };
    }
    QJsonArray logs() const {
        std::lock_guard lock(mutex_);
        return logs_;
    }
    QJsonArray rum() const {
        std::lock_guard lock(mutex_);
        return rum_;
    }

private:
    mutable std::mutex mutex_;
    QJsonArray logs_;
    QJsonArray rum_;
};

using Call = TestSupport::LogCall;
using TestSupport::RecordingLogger;

} // namespace LoggingTestSupport
