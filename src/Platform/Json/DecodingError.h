#pragma once
// Failures of the JSON layer. A decoding error names where in the body it happened (the coding
// path of field names, array indices and dictionary keys) and what was wrong, never the values it
// read: bodies hold user text, and errors end up in logs.
#include "Platform/Async/Error.h"

#include <QString>

namespace API {

class DecodingError : public Platform::Error {
public:
    enum class Kind {
        typeMismatch,  // a value of the wrong JSON type
        valueNotFound, // a required value is null
        keyNotFound,   // a required key is missing
        dataCorrupted, // not JSON, an unlisted enumeration value, an unreadable date
    };

    DecodingError(Kind kind, QString codingPath, QString debugDescription);

    Kind kind() const { return kind_; }
    // Dot-separated field names with [index] for array elements; empty at the top level.
    const QString &codingPath() const { return codingPath_; }
    const QString &debugDescription() const { return debugDescription_; }

private:
    Kind kind_;
    QString codingPath_;
    QString debugDescription_;
};

// A value the JSON text cannot hold (a number that is not finite).
class EncodingError : public Platform::Error {
public:
    using Error::Error;
};

} // namespace API
