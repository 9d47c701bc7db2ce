#pragma once
// The category-logger interface: six level operations, none returns anything or fails.
// Any thread.
#include "Logging/LogError.h"

#include <QJsonObject>
#include <QString>

namespace Logging {

// Attributes of one record: keys to JSON-encodable values.
using Attributes = QJsonObject;

class LoggerProtocol {
public:
    virtual ~LoggerProtocol() = default;
    virtual void debug(const QString &message, const LogError &error = {},
                       const Attributes &attributes = {}) = 0;
    virtual void info(const QString &message, const LogError &error = {},
                      const Attributes &attributes = {}) = 0;
    virtual void notice(const QString &message, const LogError &error = {},
                        const Attributes &attributes = {}) = 0;
    virtual void warn(const QString &message, const LogError &error = {},
                      const Attributes &attributes = {}) = 0;
    virtual void error(const QString &message, const LogError &error = {},
                       const Attributes &attributes = {}) = 0;
    virtual void critical(const QString &message, const LogError &error = {},
                          const Attributes &attributes = {}) = 0;
};

} // namespace Logging
