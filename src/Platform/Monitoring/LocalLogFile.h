#pragma once
// The log records of this computer, kept where the user can read them: each record the loggers
// accept (notice and above, before any sampling) as one line of JSON, the same object the logs
// intake gets, so the file holds nothing the service would not see. The file is owner-only (0600),
// a link at its path is never followed, and at its size cap it moves to "<path>.1" (replacing the
// one before) and starts anew. A file that cannot be opened, or anything but a plain file at its
// path (a FIFO is never waited on), keeps nothing and says so once on standard error. Any thread:
// one short append per record under a lock, so a process that ends at once (a windowless ask) or
// crashes still leaves every record it logged.
#include <QJsonObject>
#include <QString>

#include <mutex>

namespace Platform::Monitoring {

class LocalLogFile {
public:
    // A mebibyte holds thousands of records: days of an ordinary app's notices and errors.
    static constexpr qint64 defaultCap = 1024 * 1024;

    explicit LocalLogFile(QString path, qint64 cap = defaultCap);
    ~LocalLogFile();
    LocalLogFile(const LocalLogFile &) = delete;
    LocalLogFile &operator=(const LocalLogFile &) = delete;

    const QString &path() const { return path_; }
    void append(const QJsonObject &record);

private:
    bool open();
    void close();

    const QString path_;
    const qint64 cap_;
    std::mutex mutex_;
    int fd_ = -1;
    qint64 size_ = 0;
    bool failed_ = false;
};

} // namespace Platform::Monitoring
