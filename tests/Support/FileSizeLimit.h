#pragma once
// A full disk without root: while a FileSizeLimit lives, no file of this process grows past
// maxBytes. A write that crosses the limit writes what fits and the next one fails (EFBIG), as
// writes on a full disk do (ENOSPC); SIGXFSZ, which would end the process, is ignored meanwhile.
// The limit holds for every thread of the process and for plain files only (not pipes), so a test
// keeps it no longer than the writes it means to fail.
#include <QtGlobal>

#include <csignal>
#include <sys/resource.h>

namespace TestSupport {

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t maxBytes) {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        ::sigaction(SIGXFSZ, &ignore, &previousAction_);
        ::getrlimit(RLIMIT_FSIZE, &previous_);
        const rlimit limited{maxBytes, previous_.rlim_max};
        set_ = ::setrlimit(RLIMIT_FSIZE, &limited) == 0;
        Q_ASSERT(set_);
    }
    ~FileSizeLimit() {
        if (set_)
            ::setrlimit(RLIMIT_FSIZE, &previous_);
        ::sigaction(SIGXFSZ, &previousAction_, nullptr);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit previous_{};
    struct sigaction previousAction_ {};
    bool set_ = false;
};

} // namespace TestSupport
