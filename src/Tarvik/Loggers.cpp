/*
 * Each accessor returns a reference to a function-local static, which C++ initialises once even
 * under concurrent first calls.
 */
#include "Tarvik/Loggers.h"

namespace Tarvik::Loggers {

const Logging::Log &conversation() {
    static const Logging::Log instance(QStringLiteral("conversation"));
    return instance;
}

const Logging::Log &plugins() {
    static const Logging::Log instance(QStringLiteral("plugins"));
    return instance;
}

} // namespace Tarvik::Loggers
