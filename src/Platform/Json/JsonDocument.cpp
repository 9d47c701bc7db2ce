#include "Platform/Json/JsonDocument.h"

#include "Platform/Json/DecodingError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace API::JsonDocument {

namespace {
[[noreturn]] void notJson(const QString &reason) {
    throw DecodingError(DecodingError::Kind::dataCorrupted, {},
                        QStringLiteral("The given data was not valid JSON. (%1)").arg(reason));
}

bool isJsonSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
} // namespace

QJsonValue parse(const QByteArray &text) {
    qsizetype start = 0;
    while (start < text.size() && isJsonSpace(text[start]))
        ++start;
    if (start == text.size())
        notJson(QStringLiteral("no value"));
    QJsonParseError error;
    if (text[start] == '{' || text[start] == '[') {
        const QJsonDocument document = QJsonDocument::fromJson(text, &error);
        if (error.error != QJsonParseError::NoError)
            notJson(QStringLiteral("%1 at offset %2").arg(error.errorString()).arg(error.offset));
        return document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
    }
    // A bare scalar: parse it as the only element of an array. Text that would close the array early
    // ("1], [2") leaves trailing garbage, and "1, 2" gives two elements; both are rejected.
    QByteArray wrapped;
    wrapped.reserve(text.size() + 2);
    wrapped.append('[').append(text).append(']');
    const QJsonDocument document = QJsonDocument::fromJson(wrapped, &error);
    if (error.error != QJsonParseError::NoError)
        notJson(QStringLiteral("%1 at offset %2").arg(error.errorString()).arg(qMax(0, error.offset - 1)));
    const QJsonArray array = document.array();
    if (array.size() != 1)
        notJson(QStringLiteral("more than one value"));
    return array.first();
}

QByteArray serialize(const QJsonValue &value, bool pretty) {
    const auto format = pretty ? QJsonDocument::Indented : QJsonDocument::Compact;
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(format);
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(format);
    // The same array trick in reverse: "[x]" compact, then the brackets go.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

} // namespace API::JsonDocument
