#include "Platform/Storage/WholeFile.h"

#include <cerrno>
#include <cstdio> // rename
#include <unistd.h>

namespace Platform::WholeFile {

bool writeAll(int fd, const char *data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // Nothing stored and no error given: trying again would never end.
        if (written == 0) {
            errno = EIO;
            return false;
        }
        data += written;
        size -= std::size_t(written);
    }
    return true;
}

bool commit(int fd, const char *temporaryPath, const char *path, bool written) {
    // The errno of the first failure: the failed write's, when written says there was one.
    int failure = written ? 0 : (errno != 0 ? errno : EIO);
    if (!failure && ::fsync(fd) != 0)
        failure = errno;
    // A close that fails may have lost data (some file systems report a full disk only here); one
    // interrupted has closed the descriptor all the same, and retrying could close another.
    if (::close(fd) != 0 && !failure && errno != EINTR)
        failure = errno;
    if (!failure && ::rename(temporaryPath, path) != 0)
        failure = errno;
    if (!failure)
        return true;
    ::unlink(temporaryPath);
    errno = failure;
    return false;
}

} // namespace Platform::WholeFile
