#include "Platform/Monitoring/LocalLogFile.h"

#include <QFile>
#include <QJsonDocument>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform::Monitoring {

LocalLogFile::LocalLogFile(QString path, qint64 cap)
    : path_(std::move(path))
    , cap_(cap) {}

LocalLogFile::~LocalLogFile() {
    close();
}

bool LocalLogFile::open() {
    if (fd_ >= 0)
        return true;
    if (failed_)
        return false;
    const QByteArray name = QFile::encodeName(path_);
    // Non-blocking: a FIFO at the path would otherwise hold the open, under the lock that every
    // thread that logs waits on, until something reads it. Without a reader the open fails (ENXIO,
    // as for a device file without its device); with one, the check below refuses it.
    fd_ = ::open(name.constData(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    const char *problem = nullptr;
    struct stat status {};
    if (fd_ < 0)
        problem = errno == ENXIO ? "not a plain file" : std::strerror(errno);
    else if (::fstat(fd_, &status) != 0)
        problem = std::strerror(errno);
    else if (!S_ISREG(status.st_mode))
        problem = "not a plain file";
    if (problem) {
        close();
        failed_ = true;
        std::fprintf(stderr, "vantrel: cannot keep the log in %s: %s\n", name.constData(), problem);
        return false;
    }
    // A file made earlier with wider access is narrowed, as every app file is.
    ::fchmod(fd_, S_IRUSR | S_IWUSR);
    size_ = status.st_size;
    return true;
}

void LocalLogFile::close() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

void LocalLogFile::append(const QJsonObject &record) {
    const QByteArray line = QJsonDocument(record).toJson(QJsonDocument::Compact) + '\n';
    std::lock_guard lock(mutex_);
    if (!open())
        return;
    if (size_ > 0 && size_ + line.size() > cap_) {
        close();
        const QByteArray name = QFile::encodeName(path_);
        // rename() replaces whatever stands at the older name, a link included, without following it.
        ::rename(name.constData(), QFile::encodeName(path_ + QStringLiteral(".1")).constData());
        if (!open())
            return;
    }
    qint64 written = 0;
    while (written < line.size()) {
        const ssize_t n = ::write(fd_, line.constData() + written, std::size_t(line.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        written += n;
    }
    size_ += written;
}

} // namespace Platform::Monitoring
