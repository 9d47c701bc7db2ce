#include "Platform/CrashReporting/CrashReportingClient.h"

#include "Platform/Async/MainThread.h"
#include "Platform/Async/Spawn.h"
#include "Platform/Http/Request.h"
#include "Platform/Process/ProcessEnd.h"
#include "Platform/Storage/AppFiles.h"
#include "Platform/Storage/WholeFile.h"
#include "Platform/Telemetry/IntakeUpload.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace Platform::CrashReporting {
namespace {

constexpr int fatalSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
constexpr const char *reportSuffix = ".crash.json";

const char *signalName(int signal) {
    switch (signal) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGABRT:
        return "SIGABRT";
    case SIGBUS:
        return "SIGBUS";
    case SIGFPE:
        return "SIGFPE";
    case SIGILL:
        return "SIGILL";
    default:
        return "UNKNOWN";
    }
}

// Everything the handler needs, prepared on the main thread so that the handler only copies bytes.
struct HandlerState {
    std::string reportPath;
    std::string temporaryPath;
    std::string context; // a JSON object
    std::atomic<const std::string *> user{nullptr};
    struct sigaction previous[std::size(fatalSignals)] = {};
    const CrashReportingClient *owner = nullptr;
};

std::atomic<HandlerState *> installed{nullptr};

// Every state ever installed, never freed: a handler on another thread may still read one that was
// replaced. Main thread.
std::vector<HandlerState *> &allStates() {
    static auto *states = new std::vector<HandlerState *>;
    return *states;
}
// The thread writing the report (0 while none is): a process writes at most one.
std::atomic<pid_t> writingThread{0};
std::atomic<bool> reportDone{false};

// How long a thread that faults while another writes the report waits for it: the report is a few
// hundred bytes, and a stuck disk must not keep a dead process alive.
constexpr timespec reportWaitStep{0, 10'000'000}; // 10 ms
constexpr int reportWaitSteps = 500;              // 5 s

bool writeText(int fd, const char *text) {
    return WholeFile::writeAll(fd, text, std::strlen(text));
}

bool writeNumber(int fd, long long value) {
    char digits[24];
    char *end = digits + sizeof digits;
    char *p = end;
    const bool negative = value < 0;
    unsigned long long magnitude = negative ? 0ULL - (unsigned long long)value : (unsigned long long)value;
    do {
        *--p = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude > 0);
    if (negative)
        *--p = '-';
    return WholeFile::writeAll(fd, p, std::size_t(end - p));
}

int indexOf(int signal) {
    for (std::size_t i = 0; i < std::size(fatalSignals); ++i)
        if (fatalSignals[i] == signal)
            return int(i);
    return -1;
}

// The report is put in place only whole: a cut one (a full disk) is removed, not left to be read as
// a damaged report at the next start.
void writeReport(const HandlerState &state, int signal) {
    const int fd = ::open(state.temporaryPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const std::string *user = state.user.load();
    const bool written =
        writeText(fd, "{\"type\":\"crash\",\"signal\":\"") && writeText(fd, signalName(signal)) &&
        writeText(fd, "\",\"signal_number\":") && writeNumber(fd, signal) && writeText(fd, ",\"time\":") &&
        writeNumber(fd, now.tv_sec) && writeText(fd, ",\"context\":") &&
        WholeFile::writeAll(fd, state.context.data(), state.context.size()) && writeText(fd, ",\"user\":") &&
        (user ? WholeFile::writeAll(fd, user->data(), user->size()) : writeText(fd, "null")) &&
        writeText(fd, "}\n");
    WholeFile::commit(fd, state.temporaryPath.c_str(), state.reportPath.c_str(), written);
}

void awaitReport() {
    for (int step = 0; step < reportWaitSteps && !reportDone.load(); ++step) {
        timespec remaining = reportWaitStep;
        while (::nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
        }
    }
}

// Hands the signal on: the previous handler (a sanitizer's, say) or the default action.
void handOn(const HandlerState *state, int signal) {
    const int index = indexOf(signal);
    struct sigaction next {};
    next.sa_handler = SIG_DFL;
    if (state && index >= 0) {
        const struct sigaction &previous = state->previous[index];
        // An ignored fatal signal would return to the fault: take the default action instead.
        if ((previous.sa_flags & SA_SIGINFO) || previous.sa_handler != SIG_IGN)
            next = previous;
    }
    ::sigaction(signal, &next, nullptr);
    ::raise(signal);
}

// Async-signal-safe: open, write, fsync, close, rename, unlink, clock_gettime, nanosleep, gettid,
// sigaction, pthread_sigmask, raise, _exit.
void onFatalSignal(int signal, siginfo_t *, void *) {
    HandlerState *state = installed.load();
    if (state) {
        const pid_t self = ::gettid();
        pid_t writer = 0;
        if (!writingThread.compare_exchange_strong(writer, self)) {
            // A second fatal signal. On the thread that writes the report it comes from a fault in
            // the handlers (ours or the one it handed on to), which will never finish: end now.
            // Another thread leaves the first its time to write the report, which it normally
            // follows by ending the process.
            if (writer != self)
                awaitReport();
            endProcessBySignal(signal);
        }
        writeReport(*state, signal);
        reportDone.store(true);
    }
    handOn(state, signal);
}

// A stack overflow leaves no room on the thread's stack for a handler: without a stack of their own
// the kernel ends the process without running any, and the crash goes unreported. The main thread,
// which starts the client, gets one; other threads go without (a stack per thread would need a hook
// into every thread's start). A stack already there (a sanitizer's) is kept. Never freed: a handler
// may run until the process ends.
void ensureAlternateStack() {
    stack_t current{};
    if (::sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE))
        return;
    const std::size_t size = std::max<std::size_t>(64 * 1024, SIGSTKSZ);
    const std::size_t guard = std::size_t(::sysconf(_SC_PAGESIZE));
    void *mapping = ::mmap(nullptr, guard + size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED) {
        qCWarning(platformLog) << "no stack for the crash handlers:" << std::strerror(errno);
        return;
    }
    // A handler that overflows this stack faults on the page below it instead of writing over
    // whatever lies there.
    ::mprotect(mapping, guard, PROT_NONE);
    stack_t stack{};
    stack.ss_sp = static_cast<char *>(mapping) + guard;
    stack.ss_size = size;
    if (::sigaltstack(&stack, nullptr) != 0) {
        qCWarning(platformLog) << "no stack for the crash handlers:" << std::strerror(errno);
        ::munmap(mapping, guard + size);
    }
}

void install(HandlerState *state) {
    ensureAlternateStack();
    struct sigaction action {};
    action.sa_sigaction = onFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    HandlerState *current = installed.load();
    for (std::size_t i = 0; i < std::size(fatalSignals); ++i) {
        if (current) {
            // Keep the handlers that were there before ours.
            state->previous[i] = current->previous[i];
            continue;
        }
        ::sigaction(fatalSignals[i], &action, &state->previous[i]);
    }
    installed.store(state);
}

void uninstall(const CrashReportingClient *owner) {
    HandlerState *state = installed.load();
    if (!state || state->owner != owner)
        return;
    for (std::size_t i = 0; i < std::size(fatalSignals); ++i)
        ::sigaction(fatalSignals[i], &state->previous[i], nullptr);
    installed.store(nullptr);
}

QByteArray serialiseUser(const User &user) {
    QJsonObject object{{QStringLiteral("data"), user.data}};
    if (user.id)
        object.insert(QStringLiteral("id"), *user.id);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QString defaultReportsDirectory() {
    return appDataDirectory() + QStringLiteral("/CrashReports");
}

// sending is a copy of the client's lock (copies share it), so a send outlives a client that goes.
QCoro::Task<int> sendReports(AsyncMutex sending, QUrl dsn, QString directory, std::stop_token stop) {
    if (dsn.isEmpty() || !dsn.isValid())
        co_return 0;
    // One sender at a time: the send at start and sendPendingReports() would otherwise both post
    // every report. The second lists the folder once the first is done, so it finds only what is left.
    const AsyncMutex::Guard turn = co_await sending.lock(stop);
    QDir dir(directory);
    const QStringList names =
        dir.entryList({QStringLiteral("*") + QLatin1String(reportSuffix)}, QDir::Files, QDir::Name);
    if (names.isEmpty())
        co_return 0;
    auto network = std::shared_ptr<QNetworkAccessManager>(new QNetworkAccessManager,
                                                          [](QNetworkAccessManager *n) { n->deleteLater(); });
    int sent = 0;
    for (const QString &name : names) {
        const QString path = dir.filePath(name);
        std::optional<QByteArray> bytes;
        try {
            bytes = readPrivateFile(path, FileCap::crashReport);
        } catch (const FileTooLargeError &) {
            bytes = QByteArray(); // damaged, as below
        } catch (const FileError &) {
            continue; // a link, or nothing that can be read: left as it is
        }
        if (!bytes)
            continue;
        const QJsonDocument document = QJsonDocument::fromJson(*bytes);
        if (!document.isObject()) {
            // Not a report we wrote whole: keep it aside, never send it again.
            moveAside(path);
            continue;
        }
        QJsonObject record = document.object();
        record.insert(QStringLiteral("date"),
                      QDateTime::fromSecsSinceEpoch(record.value(QStringLiteral("time")).toInteger(), Qt::UTC)
                          .toString(Qt::ISODateWithMs));
        QByteArray json = QJsonDocument(QJsonArray{record}).toJson(QJsonDocument::Compact);
        const IntakeAnswer answer =
            co_await uploadToIntake(network, dsn, std::move(json), Http::BodyCap::crashReport, stop);
        if (answer.result == IntakeAnswer::Result::unavailable)
            break; // the intake is down: the rest waits for the next start
        QFile::remove(path);
        if (answer.result == IntakeAnswer::Result::accepted) {
            ++sent;
        } else {
            // Refused for good: kept, it would be refused at every start and block the reports after it.
            qCWarning(platformLog).nospace().noquote() << "the crash intake refused the report " << name
                                                       << " with status " << answer.status << "; dropped";
        }
    }
    co_return sent;
}

} // namespace

CrashReportingClient::CrashReportingClient() = default;

CrashReportingClient::~CrashReportingClient() {
    stop_.request_stop();
    uninstall(this);
}

void CrashReportingClient::start(Options options) {
    assertMainThread("CrashReportingClient::start");
    if (options.reportsDirectory.isEmpty())
        options.reportsDirectory = defaultReportsDirectory();
    if (options.release.isEmpty())
        options.release = QCoreApplication::applicationVersion();
    if (options.environment.isEmpty())
        options.environment = QStringLiteral("release");
    options_ = std::move(options);
    try {
        ensurePrivateDirectory(options_.reportsDirectory);
    } catch (const FileError &e) {
        // Reports would be written, cleaned up and read through whatever stands there: this run
        // neither writes nor sends any.
        qCWarning(platformLog) << "crash reports are neither written nor sent this run:" << e.what();
        return;
    }
    QDir dir(options_.reportsDirectory);
    // Half-written reports of earlier runs (a crash while writing) are of no use.
    for (const QString &name : dir.entryList({QStringLiteral("*.tmp")}, QDir::Files))
        QFile::remove(dir.filePath(name));

    const QDateTime started = QDateTime::currentDateTimeUtc();
    const QString base = dir.filePath(QStringLiteral("crash-%1-%2")
                                          .arg(started.toMSecsSinceEpoch())
                                          .arg(QCoreApplication::applicationPid()));
    auto *state = new HandlerState;
    allStates().push_back(state);
    state->reportPath = QFile::encodeName(base + QLatin1String(reportSuffix)).toStdString();
    state->temporaryPath = QFile::encodeName(base + QStringLiteral(".tmp")).toStdString();
    state->context =
        QJsonDocument(QJsonObject{{QStringLiteral("release"), options_.release},
                                  {QStringLiteral("environment"), options_.environment},
                                  {QStringLiteral("application"), QCoreApplication::applicationName()},
                                  {QStringLiteral("process_id"), QCoreApplication::applicationPid()},
                                  {QStringLiteral("started"), started.toString(Qt::ISODateWithMs)}})
            .toJson(QJsonDocument::Compact)
            .toStdString();
    state->owner = this;
    {
        std::lock_guard lock(mutex_);
        if (!serialisedUsers_.empty())
            state->user.store(serialisedUsers_.back().get());
    }
    install(state);
    started_ = true;
    spawn(sendReports(sending_, options_.dsn, options_.reportsDirectory, stop_.get_token()));
}

bool CrashReportingClient::isStarted() const {
    return started_;
}

void CrashReportingClient::setUser(User user) {
    auto serialised = std::make_unique<std::string>(serialiseUser(user).toStdString());
    std::lock_guard lock(mutex_);
    user_ = std::move(user);
    serialisedUsers_.push_back(std::move(serialised));
    HandlerState *state = installed.load();
    if (state && state->owner == this)
        state->user.store(serialisedUsers_.back().get());
}

std::optional<User> CrashReportingClient::user() const {
    std::lock_guard lock(mutex_);
    return user_;
}

QCoro::Task<int> CrashReportingClient::sendPendingReports(std::stop_token stop) {
    assertMainThread("CrashReportingClient::sendPendingReports");
    return sendReports(sending_, options_.dsn, options_.reportsDirectory, std::move(stop));
}

QStringList CrashReportingClient::pendingReports() const {
    QDir dir(options_.reportsDirectory.isEmpty() ? defaultReportsDirectory() : options_.reportsDirectory);
    QStringList paths;
    for (const QString &name :
         dir.entryList({QStringLiteral("*") + QLatin1String(reportSuffix)}, QDir::Files, QDir::Name))
        paths << dir.filePath(name);
    return paths;
}

CrashReportingClient &CrashReportingClient::shared() {
    static auto *client = new CrashReportingClient;
    return *client;
}

} // namespace Platform::CrashReporting
