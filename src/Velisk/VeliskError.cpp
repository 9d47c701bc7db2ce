/*
 * Gives a dictation error its two texts: the case name handed to the base class, and the sentence
 * for the user from errorDescription(). Most sentences are fixed by the kind; for
 * transcriptionAPIError the carried failure is rethrown and sorted by its type to choose the
 * wording.
 */
#include "Velisk/VeliskError.h"

#include "API/TransportError.h"

#include <cxxabi.h>
#include <memory>
#include <typeinfo>

namespace Velisk {

namespace {

// The switch has no default, so a compiler can warn when a new kind lacks a name; the last return
// serves a value outside the enum.
const char *caseName(VeliskError::Kind kind) {
    switch (kind) {
    case VeliskError::Kind::transcriptionAPIError:
        return "transcriptionAPIError";
    case VeliskError::Kind::recordingCannotStart:
        return "recordingCannotStart";
    case VeliskError::Kind::missingRecording:
        return "missingRecording";
    case VeliskError::Kind::recordingTooShort:
        return "recordingTooShort";
    case VeliskError::Kind::transcriptionCancelled:
        return "transcriptionCancelled";
    case VeliskError::Kind::microphoneAccessNotGranted:
        return "microphoneAccessNotGranted";
    }
    return "unknown";
}

// The code of a transport failure as the connection text shows it: the platform's time-out code for
// a time-out, else Qt's network error.
int transportCode(const API::TransportError &error) {
    // A time-out therefore ends the text with "(-1001)", and a refused connection, Qt's error 1,
    // with "(1)".
    constexpr int timedOutCode = -1001;
    return error.kind() == API::TransportError::Kind::timedOut ? timedOutCode : error.networkError();
}

// The failure's type, readable ("API::ResponseTooLargeError"): the domain of the unexpected-error text.
QString typeName(const std::type_info &type) {
    int status = 0;
    // The demangler allocates its result with malloc, hence std::free as the deleter. When it
    // fails, the raw type name is used.
    const std::unique_ptr<char, void (*)(void *)> name(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return QString::fromLatin1(status == 0 && name ? name.get() : type.name());
}

// Rethrowing is how the type behind an exception_ptr is found. The first matching handler wins, so
// the specific types stand before the general ones. A null pointer passes the try block without a
// throw and gets the "unknown" text.
QString describeUnderlying(const std::exception_ptr &underlying) {
    const QString unexpected = QStringLiteral("There was an unexpected error. (");
    try {
        if (underlying)
            std::rethrow_exception(underlying);
    } catch (const API::TransportError &e) {
        return QStringLiteral(
                   "The recording could not be processed. Please check your internet connection. (") +
               QString::number(transportCode(e)) + u')';
    } catch (const Platform::Error &e) {
        const QString own = e.errorDescription();
        if (!own.isEmpty())
            return own;
        return unexpected + typeName(typeid(e)) + QStringLiteral(", 0)");
    } catch (const std::exception &e) {
        // The reference keeps the dynamic type, so a std::runtime_error reads "There was an
        // unexpected error. (std::runtime_error, 0)".
        return unexpected + typeName(typeid(e)) + QStringLiteral(", 0)");
    } catch (...) {
    }
    return unexpected + QStringLiteral("unknown, 0)");
}

} // namespace

VeliskError::VeliskError(Kind kind, std::exception_ptr underlying)
    : Error(caseName(kind))
    , kind_(kind)
    , underlying_(std::move(underlying)) {}

QString VeliskError::errorDescription() const {
    switch (kind_) {
    case Kind::transcriptionAPIError:
        return describeUnderlying(underlying_);
    case Kind::recordingCannotStart:
        return QStringLiteral("There was a problem starting the recording.");
    case Kind::missingRecording:
        return QStringLiteral("There was a problem with the recording.");
    case Kind::recordingTooShort:
        // The limit is written out here and also held by shortestRecording in the request's code;
        // change both together.
        return QStringLiteral("Recordings must be longer than 1s.");
    case Kind::transcriptionCancelled:
        return QStringLiteral("The recording was cancelled.");
    case Kind::microphoneAccessNotGranted:
        return QStringLiteral("To use Velisk, you need to allow Vantrel to use your microphone.");
    }
    return {};
}

} // namespace Velisk
