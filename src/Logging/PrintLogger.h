#pragma once
// A category logger that prints "[" + category + "]: " + message as one line on standard output; at
// level error the line goes on with one blank and the error's description ("nil" when absent).
// Attributes are never printed. The facade never makes one; it is for local debugging.
#include "Logging/LoggerProtocol.h"

#include <functional>

namespace Logging {

class PrintLogger final : public LoggerProtocol {
public:
    using LineWriter = std::function<void(const QString &line)>;
    // writeLine defaults to standard output (tests capture the lines).
    explicit PrintLogger(QString category, LineWriter writeLine = {});

    const QString &category() const { return category_; }

    void debug(const QString &message, const LogError &error = {},
               const Attributes &attributes = {}) override;
    void info(const QString &message, const LogError &error = {}, const Attributes &attributes = {}) override;
    void notice(const QString &message, const LogError &error = {},
                const Attributes &attributes = {}) override;
    void warn(const QString &message, const LogError &error = {}, const Attributes &attributes = {}) override;
    void error(const QString &message, const LogError &error = {},
               const Attributes &attributes = {}) override;
    void critical(const QString &message, const LogError &error = {},
                  const Attributes &attributes = {}) override;

private:
    void print(const QString &message);

    QString category_;
    LineWriter writeLine_;
};

} // namespace Logging
