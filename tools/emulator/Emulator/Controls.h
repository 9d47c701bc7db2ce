#pragma once
// The part of the emulator that both sides touch: tests (on their own thread) turn knobs and read the
// records, the server thread reads knobs and writes records. Everything here is behind one lock.
#include "Emulator/HttpRequest.h"
#include "Emulator/Knobs.h"

#include <QJsonArray>
#include <QMutex>

#include <functional>

namespace Emulator {

class Controls {
public:
    explicit Controls(Knobs knobs = {});

    Knobs knobs() const;
    void updateKnobs(const std::function<void(Knobs &)> &change);
    // The fault for a route (its own before "*"), counted as used.
    std::optional<Fault> takeFault(const QString &route);
    std::optional<QString> takeScriptedReply();

    // Client connections open now: a client that stops a transfer closes its connection.
    void connectionOpened();
    void connectionClosed();
    int openConnections() const;

    void record(const HttpRequest &request);
    QList<HttpRequest> requests() const;
    void clearRequests();

    void addTelemetry(const QString &kind, const QJsonArray &records);
    QJsonArray telemetry(const QString &kind) const;

    // The emulator's clock: wall time plus an offset tests can move forward, so token expiry can be
    // tested without waiting.
    qint64 nowMs() const;
    qint64 now() const { return nowMs() / 1000; }
    void advanceClock(qint64 seconds);

private:
    mutable QMutex m_mutex;
    Knobs m_knobs;
    QList<HttpRequest> m_requests;
    int m_openConnections = 0;
    QHash<QString, QJsonArray> m_telemetry;
    qint64 m_clockOffsetMs = 0;
};

} // namespace Emulator
