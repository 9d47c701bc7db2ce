#pragma once
// Reads a multipart/form-data body strictly (CR LF everywhere, the boundary from the Content-Type), so a
// client that writes the form slightly wrong is refused rather than silently understood.
#include <QByteArray>
#include <QList>

#include <optional>

namespace Emulator {

class Multipart {
public:
    struct Part {
        QByteArray name;
        QByteArray filename; // empty for a plain field
        QByteArray contentType;
        QByteArray data;
    };

    // The boundary of a "multipart/form-data; boundary=..." content type, or empty.
    static QByteArray boundary(const QByteArray &contentType);
    static std::optional<QList<Part>> parse(const QByteArray &body, const QByteArray &boundary);
};

} // namespace Emulator
