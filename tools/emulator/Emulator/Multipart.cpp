/*
 * Takes the boundary out of a Content-Type, then cuts a form body into parts by searching forward
 * from one delimiter to the next. parse() gives all the parts or nullopt, never a partial list.
 * Part data is copied as raw bytes, so line breaks inside a file survive.
 */
#include "Emulator/Multipart.h"

namespace Emulator {
namespace {

// The value of a parameter such as name="file" in a Content-Disposition line.
QByteArray parameter(const QByteArray &line, const QByteArray &key) {
    // The leading "; " keeps a search for name from matching inside filename.
    const QByteArray marker = "; " + key + "=\"";
    const qsizetype start = line.indexOf(marker);
    if (start < 0)
        return {};
    const qsizetype valueStart = start + marker.size();
    const qsizetype end = line.indexOf('"', valueStart);
    return end < 0 ? QByteArray() : line.mid(valueStart, end - valueStart);
}

} // namespace

QByteArray Multipart::boundary(const QByteArray &contentType) {
    // Lower case is used for this comparison only; the boundary is read from the original text,
    // because its case matters.
    if (!contentType.trimmed().toLower().startsWith("multipart/form-data"))
        return {};
    const qsizetype at = contentType.indexOf("boundary=");
    if (at < 0)
        return {};
    QByteArray value = contentType.mid(at + 9);
    const qsizetype semicolon = value.indexOf(';');
    if (semicolon >= 0)
        value.truncate(semicolon);
    value = value.trimmed();
    if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
        value = value.mid(1, value.size() - 2);
    return value;
}

std::optional<QList<Multipart::Part>> Multipart::parse(const QByteArray &body, const QByteArray &boundary) {
    if (boundary.isEmpty())
        return std::nullopt;
    const QByteArray delimiter = "--" + boundary;
    if (!body.startsWith(delimiter + "\r\n"))
        return std::nullopt;
    QList<Part> parts;
    // From here on, at points to the first header byte of a part, past the delimiter and its CR
    // LF.
    qsizetype at = delimiter.size() + 2;
    while (true) {
        const qsizetype headEnd = body.indexOf("\r\n\r\n", at);
        if (headEnd < 0)
            return std::nullopt;
        Part part;
        for (const QByteArray &line : body.mid(at, headEnd - at).split('\n')) {
            const QByteArray header = line.endsWith('\r') ? line.chopped(1) : line;
            if (header.toLower().startsWith("content-disposition: form-data")) {
                part.name = parameter(header, "name");
                part.filename = parameter(header, "filename");
            } else if (header.toLower().startsWith("content-type:")) {
                part.contentType = header.mid(13).trimmed();
            }
        }
        // Also refuses a part without a Content-Disposition line, since the name then stays empty.
        if (part.name.isEmpty())
            return std::nullopt;
        const qsizetype dataStart = headEnd + 4;
        // The CR LF before a delimiter belongs to the delimiter, so it is left out of the data.
        const qsizetype next = body.indexOf("\r\n" + delimiter, dataStart);
        if (next < 0)
            return std::nullopt;
        part.data = body.mid(dataStart, next - dataStart);
        parts.append(part);
        at = next + 2 + delimiter.size();
        // Nothing may follow the closing line. With extra bytes, or without the final CR LF, this
        // comparison fails and the next one refuses the body.
        if (body.mid(at) == "--\r\n")
            return parts;
        if (body.mid(at, 2) != "\r\n")
            return std::nullopt;
        at += 2;
    }
}

} // namespace Emulator
