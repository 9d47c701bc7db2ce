/*
 * A function-local static: C++ builds it once, even when threads race.
 */
#include "TVKMarkdown/MarkdownLog.h"

namespace TVKMarkdown {

const Logging::Log &markdownLog() {
    static const Logging::Log instance(QStringLiteral("markdown"));
    return instance;
}

} // namespace TVKMarkdown
