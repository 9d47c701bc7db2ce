#pragma once
// Every failure of the system is a typed exception derived from Error. what() is for logs and never
// carries secrets or body contents; errorDescription() is the text a user may see (empty when the
// failure has none).
#include <QString>
#include <exception>
#include <string>

namespace Platform {

class Error : public std::exception {
public:
    explicit Error(std::string message)
        : message_(std::move(message)) {}
    const char *what() const noexcept override { return message_.c_str(); }
    virtual QString errorDescription() const { return {}; }

private:
    std::string message_;
};

// The operation was cancelled by its owner. Not a failure: no error log, no error state.
class CancelledError : public Error {
public:
    CancelledError()
        : Error("cancelled") {}
};

} // namespace Platform
