/*
 * Writes records as text lines: the level methods choose the text, print() puts the category in
 * front and the writer function outputs the line.
 */
#include "Logging/PrintLogger.h"

#include <cstdio>

namespace Logging {

PrintLogger::PrintLogger(QString category, LineWriter writeLine)
    : category_(std::move(category))
    , writeLine_(std::move(writeLine)) {
    // An empty std::function would throw when called, so it is replaced here once and print() can
    // call it without checking.
    if (!writeLine_) {
        writeLine_ = [](const QString &line) {
            const QByteArray bytes = line.toUtf8() + '\n';
            std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout);
            std::fflush(stdout);
        };
    }
}

void PrintLogger::print(const QString &message) {
    writeLine_(QStringLiteral("[") + category_ + QStringLiteral("]: ") + message);
}

void PrintLogger::debug(const QString &m, const LogError &, const Attributes &) {
    print(m);
}
void PrintLogger::info(const QString &m, const LogError &, const Attributes &) {
    print(m);
}
void PrintLogger::notice(const QString &m, const LogError &, const Attributes &) {
    print(m);
}
void PrintLogger::warn(const QString &m, const LogError &, const Attributes &) {
    print(m);
}
void PrintLogger::error(const QString &m, const LogError &e, const Attributes &) {
    // With category "auth", message "Failed" and no error, the line reads "[auth]: Failed nil".
    print(m + QLatin1Char(' ') + e.description());
}
void PrintLogger::critical(const QString &m, const LogError &, const Attributes &) {
    print(m);
}

} // namespace Logging
