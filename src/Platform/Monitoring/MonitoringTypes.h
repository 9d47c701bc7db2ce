#pragma once
// Values shared by the parts of our monitoring client (the stand-in for the published
// observability SDK that the logging facade calls): levels, user information, errors and the
// injected random source.
#include <QJsonObject>
#include <QString>

#include <functional>
#include <optional>

namespace Platform::Monitoring {

// The client's levels, numbered 0 to 5 in this order.
enum class LogLevel { debug = 0, info = 1, notice = 2, warn = 3, error = 4, critical = 5 };

// "debug", "info", "notice", "warn", "error", "critical": the "status" of a log record.
QString levelName(LogLevel level);

// An error attached to a record: its kind (the type's name) and its message.
struct ErrorInfo {
    QString kind;
    QString message;
    bool operator==(const ErrorInfo &) const = default;
};

// Who uses the app. The client keeps one and attaches it to every record; a later call replaces it.
struct UserInfo {
    std::optional<QString> id;
    std::optional<QString> name;
    std::optional<QString> email;
    QJsonObject extraInfo;
    bool operator==(const UserInfo &) const = default;
};

// A number in [0, 1), drawn for each sampling decision. Called from any thread: an injected source
// must be thread-safe.
using RandomSource = std::function<double()>;
RandomSource systemRandomSource();

// Whether the client may collect and send at all.
enum class TrackingConsent { granted, notGranted };

} // namespace Platform::Monitoring
