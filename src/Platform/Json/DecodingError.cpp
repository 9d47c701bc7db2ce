/*
 * Joins a decoding failure's kind, path and description into the text its base class is built
 * with, and keeps the three parts beside it.
 */
#include "Platform/Json/DecodingError.h"

namespace API {

namespace {
const char *kindName(DecodingError::Kind kind) {
    switch (kind) {
    case DecodingError::Kind::typeMismatch:
        return "typeMismatch";
    case DecodingError::Kind::valueNotFound:
        return "valueNotFound";
    case DecodingError::Kind::keyNotFound:
        return "keyNotFound";
    case DecodingError::Kind::dataCorrupted:
        return "dataCorrupted";
    }
    return "unknown";
}

std::string message(DecodingError::Kind kind, const QString &path, const QString &description) {
    // One arg() call fills all three places in a single pass, so a "%2" inside a key or
    // description stays as written.
    return QStringLiteral("%1 at %2: %3")
        .arg(QString::fromLatin1(kindName(kind)), path.isEmpty() ? QStringLiteral("<top level>") : path,
             description)
        .toStdString();
}
} // namespace

// The base is built first, so message() reads both strings before they are moved from.
DecodingError::DecodingError(Kind kind, QString codingPath, QString debugDescription)
    : Error(message(kind, codingPath, debugDescription))
    , kind_(kind)
    , codingPath_(std::move(codingPath))
    , debugDescription_(std::move(debugDescription)) {}

} // namespace API
