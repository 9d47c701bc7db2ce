#pragma once
// The optional error argument of a log call: absent by default, or taken from an exception (caught
// by reference or as an exception_ptr). Only the error's type name and what() are kept; what() never
// carries secrets (architecture rule), and the facade adds nothing else.
//
//     catch (const Platform::Error &e) { log().error("Failed to refresh the token.", e); }
#include "Platform/Monitoring/MonitoringTypes.h"

#include <QString>

#include <exception>
#include <optional>

namespace Logging {

class LogError {
public:
    LogError() = default;
    LogError(std::nullopt_t) {}
    LogError(const std::exception &error);
    LogError(const std::exception_ptr &error);
    LogError(QString kind, QString message);

    bool isPresent() const { return info_.has_value(); }
    const std::optional<Platform::Monitoring::ErrorInfo> &info() const { return info_; }
    // "<kind>: <message>", or "nil" when absent (the textual description of an absent error).
    QString description() const;

private:
    std::optional<Platform::Monitoring::ErrorInfo> info_;
};

} // namespace Logging
