/*
 * Holds the emulator's shared state, and each method takes the one mutex for its whole body.
 * Getters return copies, so a caller can go on using a result while another thread changes the
 * original. Faults and scripted replies are taken, not just read: looking one up and using it up
 * happen under the same lock, so two threads cannot get the same single use.
 */
#include "Emulator/Controls.h"

#include <QDateTime>

namespace Emulator {

Controls::Controls(Knobs knobs)
    : m_knobs(std::move(knobs)) {}

Knobs Controls::knobs() const {
    QMutexLocker lock(&m_mutex);
    return m_knobs;
}

// change runs with the lock held, and QMutex is not recursive, so calling another Controls method
// from inside it would deadlock.
void Controls::updateKnobs(const std::function<void(Knobs &)> &change) {
    QMutexLocker lock(&m_mutex);
    change(m_knobs);
}

std::optional<Fault> Controls::takeFault(const QString &route) {
    QMutexLocker lock(&m_mutex);
    for (const QString &key : {route, QStringLiteral("*")}) {
        const auto it = m_knobs.faults.find(key);
        if (it == m_knobs.faults.end())
            continue;
        // Copied before the erase below, which invalidates the iterator. With times = 2 the second
        // call brings it to 0 and removes the entry; a fault that starts at 0 or less is not
        // counted down and stays.
        const Fault fault = *it;
        if (it->times > 0 && --it->times == 0)
            m_knobs.faults.erase(it);
        return fault;
    }
    return std::nullopt;
}

void Controls::connectionOpened() {
    QMutexLocker lock(&m_mutex);
    ++m_openConnections;
}

void Controls::connectionClosed() {
    QMutexLocker lock(&m_mutex);
    --m_openConnections;
}

int Controls::openConnections() const {
    QMutexLocker lock(&m_mutex);
    return m_openConnections;
}

std::optional<QString> Controls::takeScriptedReply() {
    QMutexLocker lock(&m_mutex);
    if (m_knobs.replies.isEmpty())
        return std::nullopt;
    return m_knobs.replies.takeFirst();
}

void Controls::record(const HttpRequest &request) {
    QMutexLocker lock(&m_mutex);
    m_requests.append(request);
}

QList<HttpRequest> Controls::requests() const {
    QMutexLocker lock(&m_mutex);
    return m_requests;
}

void Controls::clearRequests() {
    QMutexLocker lock(&m_mutex);
    m_requests.clear();
}

void Controls::addTelemetry(const QString &kind, const QJsonArray &records) {
    QMutexLocker lock(&m_mutex);
    QJsonArray &all = m_telemetry[kind];
    for (const QJsonValue &record : records)
        all.append(record);
}

QJsonArray Controls::telemetry(const QString &kind) const {
    QMutexLocker lock(&m_mutex);
    return m_telemetry.value(kind);
}

qint64 Controls::nowMs() const {
    QMutexLocker lock(&m_mutex);
    return QDateTime::currentMSecsSinceEpoch() + m_clockOffsetMs;
}

void Controls::advanceClock(qint64 seconds) {
    QMutexLocker lock(&m_mutex);
    m_clockOffsetMs += seconds * 1000;
}

} // namespace Emulator
