#pragma once
// A whole file or none: the steps that write a file under a temporary name beside its place and
// put it there only once every byte has reached the disk. Plain system calls only (no Qt, no
// allocation, no locks), so that a signal handler may use them: every function here is
// async-signal-safe. A short write is never taken for a whole one: on a full disk write() stores
// what fits and fails only at the next call, and a buffered writer that looks at its last call
// alone reports success for a cut file.
#include <cstddef>

namespace Platform::WholeFile {

// Writes size bytes from data to fd, going on after a partial or an interrupted write. False at the
// first write that fails (errno says why), a full disk's included.
bool writeAll(int fd, const char *data, std::size_t size);

// Ends the temporary file open at fd, which written says was written whole: flushes it to the disk,
// closes fd and renames temporaryPath to path, replacing what stood there. When written is false or
// any step fails, removes temporaryPath instead, so path keeps what it had, and returns false with
// errno set by the first failure. fd is closed either way.
bool commit(int fd, const char *temporaryPath, const char *path, bool written);

} // namespace Platform::WholeFile
