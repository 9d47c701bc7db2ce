#pragma once
// Test helpers of the logging tests: a LoggingSystem of the test's own whose records are kept in
// memory (no endpoint), a deterministic thread-safe random source, and a logger that keeps calls.
#include "Logging/LoggingSystem.h"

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

struct Call {
    QString level;
    QString message;
    QString error;
    Logging::Attributes attributes;
    bool operator==(const Call &) const = default;
};

// A logger that keeps every call.
class RecordingLogger final : public Logging::LoggerProtocol {
public:
    std::vector<Call> calls;
    void debug(const QString &m, const Logging::LogError &e, const Logging::Attributes &a) override {
        add("debug", m, e, a);
    }
    void info(const QString &m, const Logging::LogError &e, const Logging::Attributes &a) override {
        add("info", m, e, a);
    }
    void notice(const QString &m, const Logging::LogError &e, const Logging::Attributes &a) override {
        add("notice", m, e, a);
    }
    void warn(const QString &m, const Logging::LogError &e, const Logging::Attributes &a) override {
        add("warn", m, e, a);
    }
    void error(const QString &m, const Logging::LogError &e, const Logging::Attributes &a) override {
        add("error", m, e, a);
    }
    void critical(const QString &m, const Logging::LogError &e, const Logging::Attributes &a) override {
        add("critical", m, e, a);
    }

private:
    void add(const char *level, const QString &m, const Logging::LogError &e, const Logging::Attributes &a) {
        calls.push_back({QString::fromLatin1(level), m, e.isPresent() ? e.description() : QString(), a});
    }
};

} // namespace LoggingTestSupport
