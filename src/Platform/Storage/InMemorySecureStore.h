#pragma once
// A SecureStore in memory, for the unit tests of the modules that keep secrets. It answers like the
// keychain one: every operation ends on a later turn of the main loop (never before the call
// returns), in call order, and a missing key gives Code::notFound. Failures are injected per
// operation, either once (failNext) or until cleared (setFailure, a locked or absent keyring).
// Main thread.
#include "Platform/Storage/SecureStore.h"

#include <QHash>

#include <deque>
#include <map>
#include <memory>
#include <optional>

namespace Platform {

class InMemorySecureStore final : public SecureStore {
public:
    using Operation = SecureStoreError::Operation;
    using Code = SecureStoreError::Code;

    InMemorySecureStore();

    QCoro::Task<QByteArray> read(QString key) override;
    QCoro::Task<void> write(QString key, QByteArray value) override;
    QCoro::Task<void> remove(QString key) override;

    // The next call of that operation fails with code; several calls queue up, one per call.
    void failNext(Operation operation, Code code);
    // Every call of that operation fails with code until set back to std::nullopt. Takes
    // precedence over failNext.
    void setFailure(Operation operation, std::optional<Code> code);

    // Direct access for arranging and checking a test, bypassing failures and turns.
    std::optional<QByteArray> item(const QString &key) const;
    void setItem(const QString &key, const QByteArray &value);

private:
    struct State {
        QHash<QString, QByteArray> items;
        std::map<Operation, std::deque<Code>> nextFailures;
        std::map<Operation, Code> failures;
    };

    // Decides at call time whether the call fails, so "the next call fails" means exactly that.
    std::optional<Code> takeFailure(Operation operation);

    // The operations hold the shared state, not the store, so one already called finishes even
    // when the store is destroyed meanwhile.
    static QCoro::Task<QByteArray> readItem(std::shared_ptr<State> state, std::optional<Code> failure,
                                            QString key);
    static QCoro::Task<void> writeItem(std::shared_ptr<State> state, std::optional<Code> failure, QString key,
                                       QByteArray value);
    static QCoro::Task<void> removeItem(std::shared_ptr<State> state, std::optional<Code> failure,
                                        QString key);

    std::shared_ptr<State> state_;
};

} // namespace Platform
