/*
 * Each level's override passes its arguments and the level's name to one private function, which
 * appends a LogCall while it holds the mutex. Readers get a copy of the list taken under the same
 * mutex, so a test can walk it while other threads go on logging. The list keeps the order in
 * which the calls got the lock.
 */
#pragma once
// A logger for tests that keeps every call, so that exact log texts, levels and attributes can be
// checked. Thread-safe: product code logs from any thread.
#include "Logging/LoggerProtocol.h"

#include <QStringList>

#include <mutex>
#include <vector>

namespace TestSupport {

struct LogCall {
    QString level;
    QString message;
    QString error; // the error's description, empty without one
    Logging::Attributes attributes;
    // Compares all four members, so one comparison checks a whole call, attributes included.
    bool operator==(const LogCall &) const = default;
};

class RecordingLogger final : public Logging::LoggerProtocol {
public:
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

    std::vector<LogCall> calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    // Each call as "level: message".
    QStringList lines() const {
        QStringList result;
        // The loop walks the copy that calls() returned; the lock is already released, so building
        // the strings holds up no logging thread.
        for (const LogCall &call : calls())
            result << call.level + QStringLiteral(": ") + call.message;
        return result;
    }
    void clear() {
        std::lock_guard lock(mutex_);
        calls_.clear();
    }

private:
    void add(const char *level, const QString &m, const Logging::LogError &e, const Logging::Attributes &a) {
        std::lock_guard lock(mutex_);
        calls_.push_back({QString::fromLatin1(level), m, e.isPresent() ? e.description() : QString(), a});
    }

    // Mutable because calls() is const and still has to lock.
    mutable std::mutex mutex_;
    std::vector<LogCall> calls_;
};

} // namespace TestSupport
