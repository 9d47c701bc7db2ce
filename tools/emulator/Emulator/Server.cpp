/*
 * Starts the emulator on a thread of its own and offers it to other threads. Calls take one of two
 * ways: knobs, the clock, requests and telemetry go straight to the shared Controls, while
 * signIn(), seedConversation() and state() run on the server thread through onCore(). Address and
 * error are written once, before the constructor returns, and only read afterwards.
 */
#include "Emulator/Server.h"

#include "Emulator/Controls.h"
#include "Emulator/Scenario.h"
#include "Emulator/ServerCore.h"

#include <QSemaphore>
#include <QThread>

namespace Emulator {

// Runs the core on its own thread: the core and everything it owns are made and destroyed there, so
// sockets and timers never cross threads.
class ServerThread : public QThread {
public:
    explicit ServerThread(Options options)
        : controls(options.knobs)
        , m_options(std::move(options)) {
        setObjectName(QStringLiteral("emulator"));
    }

    void run() override {
        // On this stack, so it is destroyed when run() returns, still on this thread and before
        // controls, which belongs to the thread object.
        ServerCore core(m_options, controls);
        m_core = core.isListening() ? &core : nullptr;
        m_error = core.errorString();
        m_deployment = core.deployment();
        // Released after the fields above are written, so startAndWait() returns with them
        // complete. It must also happen when listening failed, or the constructor would wait
        // forever.
        m_started.release();
        if (m_core)
            exec();
        m_core = nullptr;
    }

    void startAndWait() {
        start();
        m_started.acquire();
    }

    // Runs fn on the server thread and waits for it; fn may touch the core's state.
    template <typename Fn>
    auto onCore(Fn fn) const {
        // Returned as it is when the core is not listening, so callers then get an empty value.
        // The result type must be default-constructible.
        std::invoke_result_t<Fn, ServerCore &> result{};
        if (m_core)
            QMetaObject::invokeMethod(
                m_core, [&] { result = fn(*m_core); }, Qt::BlockingQueuedConnection);
        return result;
    }

    // Declared before m_options, so the constructor reads options.knobs before options is moved
    // away.
    Controls controls;
    bool listening() const { return m_core != nullptr; }
    const QString &error() const { return m_error; }
    const Deployment &deployment() const { return m_deployment; }

private:
    Options m_options;
    QSemaphore m_started;
    ServerCore *m_core = nullptr;
    QString m_error;
    Deployment m_deployment;
};

Server::Server(Options options)
    : m_thread(std::make_unique<ServerThread>(std::move(options))) {
    m_thread->startAndWait();
}

// Ending the event loop lets run() destroy the core; the wait is needed because a QThread must not
// be destroyed while it runs.
Server::~Server() {
    m_thread->quit();
    m_thread->wait();
}

bool Server::isListening() const {
    return m_thread->listening();
}
QString Server::errorString() const {
    return m_thread->error();
}
quint16 Server::port() const {
    return quint16(m_thread->deployment().origin.port());
}
Deployment Server::deployment() const {
    return m_thread->deployment();
}
QUrl Server::origin() const {
    return m_thread->deployment().origin;
}
QUrl Server::backendBaseUrl() const {
    return m_thread->deployment().apiBase();
}
QUrl Server::intakeUrl() const {
    // Relies on the origin having no trailing slash, or the path would start with two.
    return QUrl(origin().toString() + QStringLiteral("/intake"));
}

Knobs Server::knobs() const {
    return m_thread->controls.knobs();
}
void Server::updateKnobs(const std::function<void(Knobs &)> &change) {
    m_thread->controls.updateKnobs(change);
}

void Server::setFault(const QString &route, const Fault &fault) {
    // Replaces an earlier fault of the same route instead of merging with it.
    updateKnobs([&](Knobs &knobs) { knobs.faults.insert(route, fault); });
}

void Server::clearFaults() {
    updateKnobs([](Knobs &knobs) { knobs.faults.clear(); });
}

void Server::queueReply(const QString &markdown) {
    updateKnobs([&](Knobs &knobs) { knobs.replies.append(markdown); });
}

QString Server::applyScenario(const QJsonObject &scenario) {
    QString error;
    // error is filled through the reference, so the change has to run before updateKnobs()
    // returns.
    updateKnobs([&](Knobs &knobs) { error = Scenario::apply(scenario, knobs); });
    return error;
}

void Server::advanceClock(qint64 seconds) {
    m_thread->controls.advanceClock(seconds);
}

QList<HttpRequest> Server::requests() const {
    return m_thread->controls.requests();
}

QList<HttpRequest> Server::requests(const QString &route) const {
    QList<HttpRequest> matching;
    for (const HttpRequest &request : m_thread->controls.requests()) {
        // Compares the exact route name and keeps the order; an unknown name gives an empty list.
        if (request.route == route)
            matching.append(request);
    }
    return matching;
}

int Server::openConnections() const {
    return m_thread->controls.openConnections();
}

void Server::clearRequests() {
    m_thread->controls.clearRequests();
}
QJsonArray Server::telemetry(const QString &kind) const {
    return m_thread->controls.telemetry(kind);
}

Credentials Server::signIn(const QString &scope) {
    return m_thread->onCore([&](ServerCore &core) { return core.signIn(scope); });
}

QString Server::seedConversation(const QString &title, const QStringList &prompts) {
    return m_thread->onCore([&](ServerCore &core) { return core.seedConversation(title, prompts); });
}

QJsonObject Server::state() const {
    return m_thread->onCore([](ServerCore &core) { return core.state(); });
}

} // namespace Emulator
