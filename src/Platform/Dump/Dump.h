#pragma once
// A small structured-value dumper (the platform package the logging operators use): a value's
// reflecting description, its dump as lines, and the line difference between two dumps.
//
// A value dumps structurally when it is a JSON value (anything QJsonValue is made from) or has a
// `QJsonValue toJson() const` member: objects and arrays one member per line, keys sorted. Any
// other value dumps as its QDebug text. The difference marks removed lines "- ", added lines "+ "
// and kept lines "  "; an absent previous value dumps as "nil".
#include <QDebug>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <concepts>
#include <optional>
#include <type_traits>

namespace Platform::Dump {

template <typename T>
concept HasToJson = requires(const T &value) {
    { value.toJson() } -> std::convertible_to<QJsonValue>;
};

template <typename T>
concept JsonLike = HasToJson<T> || std::is_constructible_v<QJsonValue, const T &>;

template <typename T>
concept DebugStreamable = requires(QDebug &debug, const T &value) {
    debug << value;
};

// The JSON value as one compact line.
QString compactJson(const QJsonValue &value);
// The JSON value over several lines, two blanks of indent per level, keys sorted.
QStringList jsonLines(const QJsonValue &value);
// The lines of before and after with their differences marked; nothing when they are equal.
// An absent before stands for the line "nil".
std::optional<QString> diffLines(const std::optional<QStringList> &before, const QStringList &after);

template <typename T>
requires JsonLike<T> QJsonValue toJsonValue(const T &value) {
    if constexpr (HasToJson<T>)
        return value.toJson();
    else
        return QJsonValue(value);
}

// The value's reflecting description: its QDebug text (strings quoted), else its compact JSON.
template <typename T>
requires DebugStreamable<T> || JsonLike<T> QString description(const T &value) {
    if constexpr (DebugStreamable<T>) {
        QString text;
        QDebug debug(&text);
        debug.nospace() << value;
        return text;
    } else {
        return compactJson(toJsonValue(value));
    }
}

template <typename T>
requires DebugStreamable<T> || JsonLike<T> QStringList lines(const T &value) {
    if constexpr (JsonLike<T>)
        return jsonLines(toJsonValue(value));
    else
        return description(value).split(QLatin1Char('\n'));
}

// The structural difference of two values in the default format; nothing when they dump alike.
template <typename T>
std::optional<QString> diff(const std::optional<T> &before, const T &after) {
    return diffLines(before ? std::optional<QStringList>(lines(*before)) : std::nullopt, lines(after));
}

} // namespace Platform::Dump
