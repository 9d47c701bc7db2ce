#include "Logging/LoggingSystem.h"

namespace Logging {

std::optional<QString> bundleBuildNumber() {
    // Set by CMake (VANTREL_BUILD_NUMBER); release builds pass their CI build number.
    static const QString number = QStringLiteral(VANTREL_BUILD_NUMBER);
    if (number.isEmpty())
        return std::nullopt;
    return number;
}

} // namespace Logging
