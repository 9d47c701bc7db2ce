#pragma once
// The multipart form of a transcription upload, built whole in memory. Keys, values, file names and
// content types go into the body as written, so anything that could end a header line or a quoted
// name (CR, LF, and '"' in names and plain values) is refused with EncodingError instead of letting
// a value forge parts of its own.
#include "Platform/Json/JsonDecoder.h"

#include <variant>

namespace API::Multipart {

// A plain text field.
struct Parameter {
    QString key;
    QString value;
};
// A file field.
struct File {
    QString key;
    QByteArray value;
    QString filename;
    QString contentType;
};
using Field = std::variant<Parameter, File>;

// One piece of the body as it is written.
struct OpenBoundary {};  // "--" + boundary
struct Linebreak {};     // CR LF
struct CloseBoundary {}; // "--" + boundary + "--"
using Part = std::variant<QString, QByteArray, OpenBoundary, Linebreak, CloseBoundary>;

// Throws EncodingError for a key, value, file name or content type the form cannot carry.
QList<Part> parts(const Field &field);
// Every field's parts, then the closing boundary and a line break.
QByteArray multipartBody(const QString &boundary, const QList<Field> &fields);
// "language" when given (an empty code included), then the recording as "file".
QList<Field> transcriptionFields(const std::optional<QString> &language, const QByteArray &recordingData);

} // namespace API::Multipart

namespace API {

struct SpeechToTextResponse {
    QString text;
    bool operator==(const SpeechToTextResponse &) const = default;
};

API_DECLARE_JSON_DECODER(SpeechToTextResponse)

} // namespace API
