/*
 * Turns a tree of QVariants into JSON by recursion. The nested helpers hand nullopt upward, so one
 * unsupported element discards the whole list or map around it, up to the top-level entry, where
 * toClientProperties leaves that entry out and goes on. An empty optional means unsupported and is
 * distinct from a JSON null, which is a value and is kept.
 */
#include "Analytics/AnalyticsProperties.h"

#include <QDateTime>
#include <QJsonArray>
#include <QUrl>

#include <limits>
#include <optional>

namespace Analytics {

namespace {

// Declared ahead because toClientObject and toClientValue call each other.
std::optional<QJsonValue> toClientValue(const QVariant &value);

template <typename Map>
std::optional<QJsonValue> toClientObject(const Map &map) {
    QJsonObject object;
    for (auto it = map.begin(); it != map.end(); ++it) {
        // The client takes a map only when it takes every value in it.
        const auto converted = toClientValue(it.value());
        if (!converted)
            return std::nullopt;
        object.insert(it.key(), *converted);
    }
    return object;
}

std::optional<QJsonValue> toClientValue(const QVariant &value) {
    // A default-constructed QVariant has no type, so it is caught before the switch, whose default
    // would drop it.
    if (!value.isValid())
        return QJsonValue(QJsonValue::Null);
    switch (value.typeId()) {
    case QMetaType::Nullptr:
        return QJsonValue(QJsonValue::Null);
    case QMetaType::QString:
        return QJsonValue(value.toString());
    case QMetaType::Bool:
        return QJsonValue(value.toBool());
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return QJsonValue(value.toLongLong());
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        // JSON numbers past the signed range can only travel as doubles.
        const qulonglong number = value.toULongLong();
        // 9223372036854775807 still goes as an exact integer; 9223372036854775808, one more, goes
        // as a double.
        if (number > qulonglong(std::numeric_limits<qint64>::max()))
            return QJsonValue(double(number));
        return QJsonValue(qint64(number));
    }
    case QMetaType::Float:
    case QMetaType::Double:
        return QJsonValue(value.toDouble());
    case QMetaType::QDateTime:
        // The shift to UTC comes first, so noon at +02:00 is written as 10:00:00.000Z.
        return QJsonValue(value.toDateTime().toUTC().toString(Qt::ISODateWithMs));
    case QMetaType::QUrl:
        return QJsonValue(value.toUrl().toString(QUrl::FullyEncoded));
    case QMetaType::QStringList:
        return QJsonValue(QJsonArray::fromStringList(value.toStringList()));
    case QMetaType::QVariantList: {
        QJsonArray array;
        for (const QVariant &element : value.toList()) {
            const auto converted = toClientValue(element);
            if (!converted)
                return std::nullopt;
            array.append(*converted);
        }
        return QJsonValue(array);
    }
    case QMetaType::QVariantMap:
        return toClientObject(value.toMap());
    case QMetaType::QVariantHash:
        return toClientObject(value.toHash());
    default:
        return std::nullopt;
    }
}

} // namespace

// Given a = 1 and b = [2, x] with x of an unsupported type, the result holds a alone: b is dropped
// whole, not shortened to [2].
QJsonObject toClientProperties(const AnalyticsProperties &properties) {
    QJsonObject converted;
    for (auto it = properties.begin(); it != properties.end(); ++it)
        if (const auto value = toClientValue(it.value()))
            converted.insert(it.key(), *value);
    return converted;
}

} // namespace Analytics
