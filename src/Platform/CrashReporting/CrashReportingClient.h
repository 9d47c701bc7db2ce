#pragma once
// Our crash-reporting client (the stand-in for the published crash-reporting kit that
// TVKCrashReporting starts). start() installs handlers for the fatal signals SIGSEGV, SIGABRT,
// SIGBUS, SIGFPE and SIGILL. A handler writes one small JSON report file into the reports folder
// (signal, time, the pre-serialised context and current user) with async-signal-safe calls only
// (open, write, rename into place), then hands the signal to the handler that was there before
// (or the default), so the process still dies as it would have. At the next start the reports left
// by earlier runs are POSTed to the ingest address, each as a JSON array of one record
// (README: Telemetry records), and deleted once the intake accepts them (2xx); they stay on disk
// while there is no address or the intake is down. A report the intake refuses (4xx) is deleted and
// logged, so it cannot block the ones after it. One sender at a time.
#include "Platform/Async/AsyncMutex.h"

#include <QJsonObject>
#include <QString>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <vector>

namespace Platform::CrashReporting {

struct Options {
    // The project's ingest address (the kit's DSN): where reports are POSTed; empty sends nothing.
    QUrl dsn;
    // Reporting of failed HTTP requests as events: the kit's default is on. The stand-in records no
    // such events either way.
    bool captureFailedRequests = true;
    // Default: "CrashReports" in the app data folder.
    QString reportsDirectory;
    QString release;     // default: the application version
    QString environment; // default: "release"
};

// The client's current user: replaced entirely by each setUser.
struct User {
    std::optional<QString> id;
    QJsonObject data;
    bool operator==(const User &) const = default;
};

class CrashReportingClient {
public:
    CrashReportingClient();
    // Uninstalls the handlers when this client installed them, and stops its sending.
    ~CrashReportingClient();
    CrashReportingClient(const CrashReportingClient &) = delete;
    CrashReportingClient &operator=(const CrashReportingClient &) = delete;

    // Main thread. Installs the handlers (a later start replaces the options), with a stack of their
    // own on this thread so that a stack overflow is reported too, and sends, in the background, the
    // reports of earlier runs. A fatal signal while a report is being written ends the process: at
    // once on the writing thread, after the report (5 s at most) on another. When the reports folder
    // cannot be used (a link, a file or no permission there or in place of the app data folder),
    // nothing is installed or sent this run, and a warning says why.
    void start(Options options);
    bool isStarted() const;
    const Options &options() const { return options_; }

    // Any thread. Later reports carry this user.
    void setUser(User user);
    std::optional<User> user() const;

    // Main thread: sends the reports of earlier runs now; returns how many the intake accepted. A send
    // already running (the one at start) is waited for first. CancelledError once stop is requested.
    QCoro::Task<int> sendPendingReports(std::stop_token stop = {});
    // The report files waiting in the folder.
    QStringList pendingReports() const;

    // The process-wide client (never destroyed).
    static CrashReportingClient &shared();

private:
    Options options_;
    bool started_ = false;
    mutable std::mutex mutex_;
    std::optional<User> user_;
    // Serialised users the handler may still read: kept until the client is destroyed.
    std::vector<std::unique_ptr<std::string>> serialisedUsers_;
    // Held by the send that runs; requested when the client goes.
    AsyncMutex sending_;
    std::stop_source stop_;
};

} // namespace Platform::CrashReporting
