/*
 * Reduces an exception to a type name and a message, so that a log record doesn't need the
 * exception object itself.
 */
#include "Logging/LogError.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace Logging {
namespace {

QString typeName(const std::type_info &type) {
    int status = 0;
    // The demangler allocates its result with malloc, hence std::free. If it fails, the raw type
    // name is used.
    std::unique_ptr<char, void (*)(void *)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return QString::fromUtf8(status == 0 && demangled ? demangled.get() : type.name());
}

} // namespace

// typeid on the reference gives the dynamic type, so a std::runtime_error is reported as such.
LogError::LogError(const std::exception &error)
    : info_(Platform::Monitoring::ErrorInfo{typeName(typeid(error)), QString::fromUtf8(error.what())}) {}

LogError::LogError(const std::exception_ptr &error) {
    if (!error)
        return;
    try {
        // Rethrowing is the standard way to reach the object behind an exception_ptr. Anything not
        // derived from std::exception becomes "unknown" with no message, which description() then
        // shows without a colon.
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        info_ = Platform::Monitoring::ErrorInfo{typeName(typeid(e)), QString::fromUtf8(e.what())};
    } catch (...) {
        info_ = Platform::Monitoring::ErrorInfo{QStringLiteral("unknown"), QString()};
    }
}

LogError::LogError(QString kind, QString message)
    : info_(Platform::Monitoring::ErrorInfo{std::move(kind), std::move(message)}) {}

QString LogError::description() const {
    if (!info_)
        return QStringLiteral("nil");
    return info_->message.isEmpty() ? info_->kind : info_->kind + QStringLiteral(": ") + info_->message;
}

} // namespace Logging
