#include "Platform/Storage/AppFiles.h"

#include "Platform/Storage/WholeFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {
namespace {

constexpr mode_t privateFolderMode = S_IRWXU;

// Closes the descriptor on every way out.
class Descriptor {
public:
    explicit Descriptor(int fd)
        : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

std::string describe(const QString &path, const std::string &problem) {
    return path.toStdString() + ": " + problem;
}

// The folder itself, never what a link in its place points to.
int openFolder(const QByteArray &path) {
    return ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

} // namespace

NotAFolderError::NotAFolderError(const QString &path)
    : FileError(describe(path, "not a folder of the app (a file or a link stands there)")) {}

FileTooLargeError::FileTooLargeError(const QString &path, qint64 cap)
    : FileError(describe(path, "larger than " + std::to_string(cap) + " bytes")) {}

QString appDataDirectory() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString appGroupDirectory(const std::optional<QString> &appGroup) {
    if (!appGroup)
        return appDataDirectory();
    if (appGroup->isEmpty() || appGroup->contains(u'/') || *appGroup == u"." || *appGroup == u"..")
        throw FileError("an app group id must be one folder name");
    return appDataDirectory() + QStringLiteral("/AppGroups/") + *appGroup;
}

namespace {

void ensureOnePrivateDirectory(const QString &directory) {
    const QByteArray path = QFile::encodeName(directory);
    int fd = openFolder(path);
    if (fd < 0 && errno == ENOENT) {
        if (!QDir().mkpath(directory))
            throw FileError(describe(directory, "cannot create the folder"));
        fd = openFolder(path);
    }
    if (fd < 0) {
        if (errno == ELOOP || errno == ENOTDIR)
            throw NotAFolderError(directory);
        throw FileError(describe(directory, std::strerror(errno)));
    }
    const Descriptor folder(fd);
    struct stat info {};
    if (::fstat(folder.get(), &info) != 0 ||
        ((info.st_mode & 07777) != privateFolderMode && ::fchmod(folder.get(), privateFolderMode) != 0))
        throw FileError(describe(directory, "cannot restrict access to the folder"));
}

} // namespace

void ensurePrivateDirectory(const QString &directory) {
    const QString root = QDir::cleanPath(appDataDirectory());
    const QString target = QDir::cleanPath(QDir(directory).absolutePath());
    if (root.isEmpty() || !target.startsWith(root + u'/')) {
        ensureOnePrivateDirectory(target);
        return;
    }
    // Opened one by one from the app data folder down, each without following a link: a link in
    // place of one of them would lead every folder below it out of the app's folder.
    QString path = root;
    ensureOnePrivateDirectory(path);
    for (const QString &name : target.sliced(root.size() + 1).split(u'/')) {
        path += u'/' + name;
        ensureOnePrivateDirectory(path);
    }
}

std::optional<QByteArray> readPrivateFile(const QString &path, qint64 maxBytes) {
    // Non-blocking, so that a FIFO standing there cannot hold the open until someone writes to it.
    const Descriptor file(
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (file.get() < 0) {
        if (errno == ENOENT)
            return std::nullopt;
        throw FileError(describe(path, errno == ELOOP ? "a link, not followed" : std::strerror(errno)));
    }
    struct stat info {};
    if (::fstat(file.get(), &info) != 0)
        throw FileError(describe(path, std::strerror(errno)));
    if (!S_ISREG(info.st_mode))
        throw FileError(describe(path, "not a plain file"));
    if (info.st_size > maxBytes)
        throw FileTooLargeError(path, maxBytes);
    QByteArray bytes;
    bytes.reserve(qsizetype(info.st_size));
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t count = ::read(file.get(), buffer, sizeof buffer);
        if (count == 0)
            return bytes;
        if (count < 0 && errno != EINTR)
            throw FileError(describe(path, std::strerror(errno)));
        if (count > 0)
            bytes.append(buffer, count);
        // The file may grow while it is read.
        if (bytes.size() > maxBytes)
            throw FileTooLargeError(path, maxBytes);
    }
}

void writeFileAtomically(const QString &path, const QByteArray &bytes) {
    const QByteArray target = QFile::encodeName(path);
    // Renaming over a link would replace it, and writing through it would reach a file outside the
    // app's folder: a link here is refused.
    struct stat info {};
    if (::lstat(target.constData(), &info) == 0 && !S_ISREG(info.st_mode))
        throw FileError(
            describe(path, S_ISLNK(info.st_mode) ? "a link, not written through" : "not a plain file"));
    // Beside the file, so that the rename stays within one file system, and named as an interrupted
    // write leaves it: "<name>.XXXXXX", six letters or digits, which the folders' owners clear away.
    // Made new (never an existing file or link), 0600.
    QByteArray temporary = target + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        throw FileError(describe(path, std::string("cannot make a temporary file: ") + std::strerror(errno)));
    const bool written = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 &&
                         WholeFile::writeAll(fd, bytes.constData(), std::size_t(bytes.size()));
    if (!WholeFile::commit(fd, temporary.constData(), target.constData(), written))
        throw FileError(describe(path, std::string("cannot write: ") + std::strerror(errno)));
}

QString moveAside(const QString &path) {
    const QString target =
        path + ".corrupt-" + QDateTime::currentDateTimeUtc().toString("yyyyMMdd'T'HHmmsszzz'Z'");
    return QFile::rename(path, target) ? target : QString();
}

QString movedAsideFrom(const QString &path) {
    static const QRegularExpression suffix(QStringLiteral(R"(\.corrupt-\d{8}T\d{9}Z\z)"));
    const QRegularExpressionMatch match = suffix.match(path);
    return match.hasMatch() && match.capturedStart() > 0 ? path.first(match.capturedStart()) : QString();
}

} // namespace Platform
