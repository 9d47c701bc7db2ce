#include "EventSource/EventSource.h"

namespace EventSource {

namespace {
const Logging::Log &eventSourceLog() {
    static const Logging::Log instance(QStringLiteral("eventsource"));
    return instance;
}
} // namespace

EventSource::EventSource(Limits limits)
    : EventSource(limits, eventSourceLog()) {}

EventSource::EventSource(Limits limits, Logging::Log log)
    : limits_(limits)
    , log_(std::move(log)) {}

void EventSource::logUndecodable(const Logging::Log &log, const QString &typeName) {
    log.info(QStringLiteral("Could not decode the expected object %1. Continuing.").arg(typeName));
}

void EventSource::logMissingDone(const Logging::Log &log) {
    log.warn(QStringLiteral("The stream's body ended without its closing [DONE] line."));
}

} // namespace EventSource
