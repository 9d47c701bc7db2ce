#pragma once
// A Log with its six levels as function values, so that a level can be chosen by a member pointer
// (the publisher operators take &LogWrapper::error and the like).
#include "Logging/Log.h"

#include <functional>

namespace Logging {

struct LogWrapper {
    using Level =
        std::function<void(const QString &message, const LogError &error, const Attributes &attributes)>;

    explicit LogWrapper(Log log);

    const Log log;
    const Level debug;
    const Level info;
    const Level notice;
    const Level warn;
    const Level error;
    const Level critical;
};

// &LogWrapper::debug ... &LogWrapper::critical.
using LevelSelector = const LogWrapper::Level LogWrapper::*;

} // namespace Logging
