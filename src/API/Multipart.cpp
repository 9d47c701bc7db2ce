/*
 * Builds a multipart/form-data body and decodes the transcription answer. Each field is checked
 * and broken into parts, and a visitor appends those parts to one byte array in order. The closing
 * boundary is added once, after all the fields.
 */
#include "API/Multipart.h"

#include "Platform/Json/DecodingError.h"

namespace API::Multipart {

namespace {

// Throws at the first character that could end the line or, when quoted is set, the quoted string.
// A content type stands outside quotes, so it may contain '"'.
void requireHeaderSafe(const QString &text, bool quoted, const char *what) {
    for (const QChar c : text) {
        if (c == u'\r' || c == u'\n' || (quoted && c == u'"'))
            throw EncodingError(std::string("a multipart ") + what +
                                (quoted ? " must not hold CR, LF or '\"'" : " must not hold CR or LF"));
    }
}

// A null filename leaves that attribute out. With key "file" and name "audio.m4a" the line is:
// Content-Disposition: form-data; name="file"; filename="audio.m4a".
QString disposition(const QString &key, const QString *filename) {
    QString line = QStringLiteral("Content-Disposition: form-data; name=\"") + key + u'"';
    if (filename)
        line += QStringLiteral("; filename=\"") + *filename + u'"';
    return line;
}

// Has one overload per Part alternative, as std::visit needs. It holds references, so the boundary
// and the output must outlive it.
struct Writer {
    const QString &boundary;
    QByteArray &out;
    void operator()(const QString &text) const { out += text.toUtf8(); }
    void operator()(const QByteArray &bytes) const { out += bytes; }
    void operator()(OpenBoundary) const { out += "--" + boundary.toUtf8(); }
    void operator()(Linebreak) const { out += "\r\n"; }
    void operator()(CloseBoundary) const { out += "--" + boundary.toUtf8() + "--"; }
};

} // namespace

QList<Part> parts(const Field &field) {
    if (const auto *parameter = std::get_if<Parameter>(&field)) {
        requireHeaderSafe(parameter->key, true, "key");
        // A line break in a value could close the part and open a forged one.
        requireHeaderSafe(parameter->value, true, "value");
        // The first of the two adjacent line breaks ends the header line; the second makes the
        // blank line that separates headers from content.
        return {OpenBoundary{},   Linebreak{}, disposition(parameter->key, nullptr), Linebreak{}, Linebreak{},
                parameter->value, Linebreak{}};
    }
    const File &file = std::get<File>(field);
    // The file's bytes are not checked: they are arbitrary binary data and may well contain line
    // breaks.
    requireHeaderSafe(file.key, true, "key");
    requireHeaderSafe(file.filename, true, "file name");
    requireHeaderSafe(file.contentType, false, "content type");
    return {OpenBoundary{},
            Linebreak{},
            disposition(file.key, &file.filename),
            Linebreak{},
            QStringLiteral("Content-Type: ") + file.contentType,
            Linebreak{},
            Linebreak{},
            file.value,
            Linebreak{}};
}

// The boundary is used as given, so the caller must pick one that occurs in no value. With
// boundary "b" and no fields the body is "--b--" and CR LF.
QByteArray multipartBody(const QString &boundary, const QList<Field> &fields) {
    QByteArray body;
    const Writer write{boundary, body};
    for (const Field &field : fields) {
        for (const Part &part : parts(field))
            std::visit(write, part);
    }
    write(CloseBoundary{});
    write(Linebreak{});
    return body;
}

QList<Field> transcriptionFields(const std::optional<QString> &language, const QByteArray &recordingData) {
    QList<Field> fields;
    // Tests presence, not content, so an empty code still produces a field.
    if (language)
        fields.append(Parameter{QStringLiteral("language"), *language});
    fields.append(File{QStringLiteral("file"), recordingData, QStringLiteral("audio.m4a"),
                       QStringLiteral("audio/m4a")});
    return fields;
}

} // namespace API::Multipart

namespace API {

SpeechToTextResponse JsonCodec<SpeechToTextResponse>::decode(const JsonDecoder &d) {
    const auto in = d.object();
    return {in.required<QString>(u"text")};
}

} // namespace API
