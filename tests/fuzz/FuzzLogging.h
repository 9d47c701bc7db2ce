#pragma once
// Logging for the fuzz targets whose readers log: set up as in the tests, with every line dropped,
// since millions of inputs would otherwise fill the terminal and slow the fuzzer down.
#include "Logging/Log.h"

#include <QtGlobal>

namespace Fuzz {

// After the QCoreApplication is made.
inline void setUpQuietLogging() {
    Logging::Log::setupLogging(false);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
}

} // namespace Fuzz
