#pragma once
// Logging for the fuzz targets whose readers log: set up as in the tests, with every line dropped,
// since millions of inputs would otherwise fill the terminal and slow the fuzzer down.
#include "Logging/Log.h"

#include <QCoreApplication>
#include <QtGlobal>

namespace Fuzz {

// After the QCoreApplication is made.
inline void setUpQuietLogging() {
    Logging::Log::setupLogging(false);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
}

// The body of LLVMFuzzerInitialize for a target whose readers need an application and log: the
// application first, as logging is set up on the main thread, which the application names.
inline int startQuietCoreApplication(int *argc, char ***argv) {
    new QCoreApplication(*argc, *argv);
    setUpQuietLogging();
    return 0;
}

} // namespace Fuzz
