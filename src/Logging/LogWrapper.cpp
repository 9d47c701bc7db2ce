/*
 * Turns the six level methods of Log into function objects, each bound to its own copy of the log.
 */
#include "Logging/LogWrapper.h"

namespace Logging {
namespace {
using Operation = void (Log::*)(const QString &, const LogError &, const Attributes &) const;

LogWrapper::Level bind(const Log &log, Operation operation) {
    // Capturing by value lets a copied level outlive the wrapper it came from.
    return [log, operation](const QString &message, const LogError &error, const Attributes &attributes) {
        (log.*operation)(message, error, attributes);
    };
}
} // namespace

LogWrapper::LogWrapper(Log log)
    : log(log)
    , debug(bind(log, &Log::debug))
    , info(bind(log, &Log::info))
    , notice(bind(log, &Log::notice))
    , warn(bind(log, &Log::warn))
    , error(bind(log, &Log::error))
    , critical(bind(log, &Log::critical)) {}

} // namespace Logging
