#pragma once
// The reporter behind CrashReporting: start the crash-reporting client; set the user.
#include <QJsonObject>
#include <QString>

#include <optional>

namespace TVKCrashReporting {

class CrashReporter {
public:
    virtual ~CrashReporter() = default;
    virtual void start() = 0;
    // Replaces the client's current user entirely.
    virtual void setUser(const std::optional<QString> &id, const QJsonObject &extraInfo) = 0;
};

} // namespace TVKCrashReporting
