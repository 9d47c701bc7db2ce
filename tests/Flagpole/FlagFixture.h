#pragma once
// Managers and sources over suites in a private folder, with what they report kept for the test,
// and an account status check the test scripts.
#include "Flagpole/FeatureFlagRegistrations.h"
#include "Logging/LogRecorder.h"
#include "Platform/Async/Wakeup.h"

#include <QTemporaryDir>

#include <map>

namespace FlagTestSupport {

using Flagpole::AccountStatusFeatures;

inline AccountStatusFeatures accounts(std::vector<AccountStatusFeatures::Account> entries) {
    return AccountStatusFeatures{std::move(entries)};
}

inline AccountStatusFeatures defaultAccount(QStringList features) {
    return accounts({{QStringLiteral("default"), std::move(features)}});
}

// Answers with `answer` (which may throw); while held, every check waits until release().
class ScriptedAccountStatus final : public Flagpole::AccountStatusFetcher {
public:
    std::function<AccountStatusFeatures()> answer = [] { return AccountStatusFeatures{}; };
    int calls = 0;

    void hold() { held_ = true; }
    void release() {
        held_ = false;
        for (auto &waiter : std::exchange(waiting_, {}))
            waiter->wake();
    }

    QCoro::Task<AccountStatusFeatures> accountStatus() override {
        ++calls;
        std::shared_ptr<Platform::Wakeup> gate;
        if (held_) {
            gate = Platform::Wakeup::make();
            waiting_.push_back(gate);
        }
        return respond(gate, answer);
    }

private:
    static QCoro::Task<AccountStatusFeatures> respond(std::shared_ptr<Platform::Wakeup> gate,
                                                      std::function<AccountStatusFeatures()> answer) {
        if (gate)
            co_await gate->wait();
        co_return answer();
    }

    bool held_ = false;
    std::vector<std::shared_ptr<Platform::Wakeup>> waiting_;
};

struct FlagFixture {
    QTemporaryDir folder;
    std::shared_ptr<LoggingTestSupport::RecordingLogger> logger =
        std::make_shared<LoggingTestSupport::RecordingLogger>();
    std::shared_ptr<QList<QVariantMap>> toggles = std::make_shared<QList<QVariantMap>>();
    std::shared_ptr<QList<std::pair<QString, bool>>> evaluations =
        std::make_shared<QList<std::pair<QString, bool>>>();
    // Suites opened in this "launch", by name, so the test reads what the code wrote.
    std::shared_ptr<std::map<QString, std::shared_ptr<Platform::KeyValueStore>>> suites =
        std::make_shared<std::map<QString, std::shared_ptr<Platform::KeyValueStore>>>();
    std::shared_ptr<ScriptedAccountStatus> accountStatus = std::make_shared<ScriptedAccountStatus>();

    Flagpole::FeatureFlagHooks hooks() const {
        Flagpole::FeatureFlagHooks hooks;
        hooks.track = [toggles = toggles](const Analytics::AnalyticsEvent &event,
                                          const std::optional<Analytics::AnalyticsProperties> &properties) {
            QVariantMap record = properties.value_or(QVariantMap());
            record.insert(QStringLiteral("event"), event.name());
            toggles->append(record);
        };
        hooks.reportEvaluation = [evaluations = evaluations](const QString &name, bool value) {
            evaluations->append({name, value});
        };
        hooks.log = Logging::Log(logger);
        hooks.openSuite = [suites = suites, path = folder.path()](const QString &name) {
            auto suite = std::make_shared<Platform::KeyValueStore>(name, path);
            (*suites)[name] = suite;
            return suite;
        };
        return hooks;
    }

    // The suite as this launch opened it (null when it was not opened).
    std::shared_ptr<Platform::KeyValueStore> suite(const QString &name) const {
        const auto it = suites->find(name);
        return it == suites->end() ? nullptr : it->second;
    }
    // A new launch: the next suites are opened afresh from their files.
    void relaunch() { suites->clear(); }

    std::shared_ptr<Flagpole::RemoteFeatureFlagService> remoteService() const {
        return std::make_shared<Flagpole::RemoteFeatureFlagService>(accountStatus, hooks());
    }

    QStringList logLines() const {
        QStringList lines;
        for (const auto &call : logger->calls())
            lines.append(call.level + u' ' + call.message);
        return lines;
    }
};

} // namespace FlagTestSupport
