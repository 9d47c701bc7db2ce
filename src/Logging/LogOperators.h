#pragma once
// The two logging operators on publishers. Both pass every value on unchanged.
//
//     auto logged = Logging::log(source, Log::main(), &LogWrapper::debug, QStringLiteral("state"));
//     auto diffed = Logging::diffLog(source, Log::main(), &LogWrapper::notice);
//
// A value is described by Platform::Dump (its QDebug text, else its JSON), so T needs a QDebug
// operator<<, a QJsonValue conversion or a `toJson()` member.
#include "Logging/LogWrapper.h"
#include "Platform/Dump/Dump.h"
#include "Platform/Reactive/Publisher.h"
#include "Toolbelt/WithPrevious.h"

#include <optional>

namespace Logging {

namespace detail {
// Step 4 of both operators: nothing when the text is only blanks, else the text as it is.
inline void logText(const Log &log, LevelSelector level, const QString &text) {
    if (text.trimmed().isEmpty())
        return;
    (LogWrapper(log).*level)(text, LogError(), Attributes());
}
} // namespace detail

// Logs every value: the prefix (when given), one blank, then the value's reflecting description.
template <typename T>
Platform::Publisher<T> log(Platform::Publisher<T> upstream, Log log, LevelSelector level,
                           std::optional<QString> prefix = std::nullopt) {
    return Platform::Publisher<T>([upstream, log, level, prefix](Platform::Sink<T> sink) {
        return upstream.subscribeSink([log, level, prefix, sink = std::move(sink)](const T &value) {
            QStringList parts;
            if (prefix)
                parts << *prefix;
            parts << Platform::Dump::description(value);
            detail::logText(log, level, parts.join(QLatin1Char(' ')));
            sink(value);
        });
    });
}

// Logs, for every value, the prefix (when given) directly followed by the value's structural
// difference from the previous one (against "nil" for the first).
template <typename T>
Platform::Publisher<T> diffLog(Platform::Publisher<T> upstream, Log log, LevelSelector level,
                               std::optional<QString> prefix = std::nullopt) {
    return Toolbelt::withPrevious(upstream).map([log, level, prefix](const Toolbelt::WithPrevious<T> &pair) {
        QString text = prefix.value_or(QString());
        if (const auto difference = Platform::Dump::diff(pair.previous, pair.current))
            text += *difference;
        detail::logText(log, level, text);
        return pair.current;
    });
}

} // namespace Logging
