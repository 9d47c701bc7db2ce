#pragma once
// A plug-in service whose loads and changes end when the test says: each call waits for its own
// gate, which the test opens with a list (or plug-in) or a failure, so overlapping calls can end in
// any order, or at once by answer. Its published values are set by the test (or scene); select and
// unselect are recorded.
#include "Platform/Async/Error.h"
#include "Platform/Async/Wakeup.h"
#include "Tarvik/PluginService.h"

#include <QCoreApplication>

#include <deque>
#include <functional>
#include <memory>
#include <stdexcept>

namespace PluginsTest {

// One call that waits for the test.
struct Gate {
    std::shared_ptr<Platform::Wakeup> wakeup = Platform::Wakeup::make();
    QList<Tarvik::Plugin> list;
    std::exception_ptr failure;

    void succeed(QList<Tarvik::Plugin> plugins = {}) {
        list = std::move(plugins);
        wakeup->wake();
    }
    void fail(const char *what = "backend unreachable") {
        failure = std::make_exception_ptr(std::runtime_error(what));
        wakeup->wake();
    }
};

class ScriptedPluginService final : public Tarvik::PluginService {
public:
    Platform::Published<QList<Tarvik::Plugin>> selected;
    Platform::Published<QList<Tarvik::Plugin>> installed;
    Platform::Published<QList<Tarvik::Plugin>> available;
    Platform::Published<bool> hasMoreInstalled{false};
    Platform::Published<bool> hasMoreAvailable{false};
    Platform::Published<bool> reachedMax{false};

    // The calls in the order they were made: "refreshInstalled", "install <id>", "select <id>", ...
    QStringList calls;
    // The gates of the calls still waiting, oldest first.
    std::deque<std::shared_ptr<Gate>> gates;
    // When set, opens each gate as it is made (a scene's service that always answers alike).
    std::function<void(Gate &)> answer;

    std::shared_ptr<Gate> nextGate() {
        auto gate = gates.front();
        gates.pop_front();
        return gate;
    }

    Platform::Publisher<QList<Tarvik::Plugin>> selectedPluginsPublisher() const override {
        return selected.publisher();
    }
    Platform::Publisher<QList<Tarvik::Plugin>> installedPluginsPublisher() const override {
        return installed.publisher();
    }
    Platform::Publisher<QList<Tarvik::Plugin>> availablePluginsPublisher() const override {
        return available.publisher();
    }
    Platform::Publisher<bool> hasMoreInstalledPluginsPublisher() const override {
        return hasMoreInstalled.publisher();
    }
    Platform::Publisher<bool> hasMoreAvailablePluginsPublisher() const override {
        return hasMoreAvailable.publisher();
    }
    Platform::Publisher<bool> hasReachedMaxSelectionsPublisher() const override {
        return reachedMax.publisher();
    }

    QCoro::Task<QList<Tarvik::Plugin>> refreshInstalledPlugins() override { return load("refreshInstalled"); }
    QCoro::Task<QList<Tarvik::Plugin>> fetchMoreInstalledPlugins() override {
        return load("fetchMoreInstalled");
    }
    QCoro::Task<QList<Tarvik::Plugin>> refreshAvailablePlugins() override { return load("refreshAvailable"); }
    QCoro::Task<QList<Tarvik::Plugin>> fetchMoreAvailablePlugins() override {
        return load("fetchMoreAvailable");
    }
    QCoro::Task<Tarvik::Plugin> install(QString pluginID) override { return change("install " + pluginID); }
    QCoro::Task<Tarvik::Plugin> uninstall(QString pluginID) override {
        return change("uninstall " + pluginID);
    }
    void select(const QString &pluginID) override { calls << "select " + pluginID; }
    void unselect(const QString &pluginID) override { calls << "unselect " + pluginID; }

private:
    std::shared_ptr<Gate> open(const QString &call) {
        calls << call;
        auto gate = std::make_shared<Gate>();
        if (answer)
            answer(*gate);
        else
            gates.push_back(gate);
        return gate;
    }
    QCoro::Task<QList<Tarvik::Plugin>> load(QString call) { return wait(open(call)); }
    QCoro::Task<Tarvik::Plugin> change(QString call) { return waitForChange(open(call)); }

    static QCoro::Task<QList<Tarvik::Plugin>> wait(std::shared_ptr<Gate> gate) {
        co_await gate->wakeup->wait();
        if (gate->failure)
            std::rethrow_exception(gate->failure);
        co_return gate->list;
    }
    static QCoro::Task<Tarvik::Plugin> waitForChange(std::shared_ptr<Gate> gate) {
        co_await gate->wakeup->wait();
        if (gate->failure)
            std::rethrow_exception(gate->failure);
        co_return gate->list.value(0);
    }
};

// Runs the queued calls through which published values and ended waits arrive.
inline void deliverQueuedCalls() {
    for (int round = 0; round < 5; ++round)
        QCoreApplication::sendPostedEvents();
}

inline Tarvik::Plugin plugin(const QString &id, Tarvik::Plugin::Auth auth = Tarvik::Plugin::Auth::none,
                             bool installed = false) {
    Tarvik::Plugin p;
    p.id = id;
    p.namespace_ = id;
    p.nameForHuman = QStringLiteral("Plugin ") + id;
    p.descriptionForHuman = QStringLiteral("What plugin ") + id + QStringLiteral(" does.");
    p.auth = auth;
    p.isInstalled = installed;
    return p;
}

inline QList<Tarvik::Plugin> plugins(const QStringList &ids) {
    QList<Tarvik::Plugin> list;
    for (const QString &id : ids)
        list << plugin(id);
    return list;
}

} // namespace PluginsTest
