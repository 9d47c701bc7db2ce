/*
 * Makes the built-in pictures in memory: SVGs from a text template, PNGs put together chunk by
 * chunk. file() tries the names with special behaviour first, then a pattern for the ordinary
 * logos, and nullopt means there is no such file. Nothing is stored between calls; a logo's colour
 * follows from a hash of its name.
 */
#include "Emulator/LogoImages.h"

#include <QRegularExpression>
#include <QtEndian>

namespace Emulator::LogoImages {

namespace {

// The CRC-32 that PNG requires, worked bit by bit from the low end: the register starts as all
// ones and is inverted at the end.
quint32 crc32(const QByteArray &bytes) {
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        // Where char is signed, a byte above 0x7F would be sign-extended without the cast and flip
        // the upper bits as well.
        crc ^= quint8(byte);
        // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the
        // polynomial is mixed in without a branch.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray bigEndian(quint32 value) {
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

// The length counts the data alone, while the CRC covers type and data. IEND therefore has length
// 0 but still a CRC over its four letters.
QByteArray chunk(const char *type, const QByteArray &data) {
    const QByteArray typed = QByteArray(type) + data;
    return bigEndian(quint32(data.size())) + typed + bigEndian(crc32(typed));
}

QByteArray vectorLogo(quint32 rgb, const QString &letter) {
    // Padded to six digits, so 0x00A3A3 becomes #00a3a3 and not #a3a3.
    const QString colour = QStringLiteral("#%1").arg(rgb, 6, 16, QLatin1Char('0'));
    return QStringLiteral(
               "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\" "
               "viewBox=\"0 0 64 64\"><rect width=\"64\" height=\"64\" rx=\"14\" fill=\"%1\"/>"
               "<circle cx=\"32\" cy=\"32\" r=\"16\" fill=\"white\"/>"
               "<text x=\"32\" y=\"39\" font-size=\"20\" text-anchor=\"middle\" fill=\"%1\">%2</text>"
               "</svg>")
        .arg(colour, letter)
        .toUtf8();
}

// A colour of its own for each name, so that a picture tells which logo it shows.
quint32 colourOf(const QString &name) {
    static const quint32 palette[] = {0x2F80ED, 0xEB5757, 0x27AE60, 0xF2994A, 0x9B51E0, 0x00A3A3};
    return palette[qHash(name) % std::size(palette)];
}

ImageFile svg(QByteArray bytes) {
    return {std::move(bytes), QByteArrayLiteral("image/svg+xml"), {}, 0};
}

} // namespace

QUrl url(const QUrl &origin, const QString &name) {
    return origin.resolved(QUrl(QStringLiteral("/images/") + name));
}

QByteArray solidPng(int size, quint32 rgb) {
    QByteArray header = bigEndian(quint32(size)) + bigEndian(quint32(size));
    header += QByteArray::fromHex("0802000000"); // 8 bits, RGB, no interlace
    QByteArray rows;
    const QByteArray pixel = QByteArray::fromHex(QByteArray::number(rgb, 16).rightJustified(6, '0'));
    // Each row starts with a filter byte, 0 for unfiltered. At size 64 that makes 64 * (1 + 64 *
    // 3) = 12352 bytes before compression.
    for (int y = 0; y < size; ++y)
        rows += '\0' + pixel.repeated(size);
    // qCompress writes a zlib stream behind a 4-byte length of its own.
    const QByteArray deflated = qCompress(rows).mid(4);
    return QByteArray::fromHex("89504E470D0A1A0A") + chunk("IHDR", header) + chunk("IDAT", deflated) +
           chunk("IEND", {});
}

std::optional<ImageFile> file(const QString &name) {
    if (name == u"broken.png")
        return ImageFile{QByteArray::fromHex("89504E470D0A1A0A") + "not the rest of a picture",
                         QByteArrayLiteral("image/png"),
                         {},
                         0};
    if (name == u"quantum.SVG")
        return svg(vectorLogo(colourOf(name), QStringLiteral("Q")));
    if (name == u"oversized.svg") {
        QByteArray bytes = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\">";
        const QByteArray dot = "<circle cx=\"32\" cy=\"32\" r=\"1\" fill=\"#333333\"/>\n";
        // Ends at the first size of 614400 bytes or more; the closing tag is added afterwards, so
        // the SVG stays well-formed.
        while (bytes.size() < 600 * 1024)
            bytes += dot;
        return svg(bytes + "</svg>");
    }
    if (name == u"external.svg")
        return svg("<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                   "width=\"64\" height=\"64\"><image xlink:href=\"file:///etc/hostname\" width=\"64\" "
                   "height=\"64\"/></svg>");
    if (name == u"slow.svg") {
        ImageFile slow = svg(vectorLogo(colourOf(name), QStringLiteral("S")));
        slow.delayMs = 1500;
        return slow;
    }
    if (name == u"avatar.png")
        return ImageFile{solidPng(64, 0x9B51E0), QByteArrayLiteral("image/png"), {}, 0};
    if (name == u"missing.svg")
        return std::nullopt;
    // The anchors make the whole name count: "generated-12.svg" matches, "generated-.svg" and
    // "notes.svg.bak" do not.
    static const QRegularExpression logo(
        QStringLiteral(R"(\A(weather|recipes|notes|generated-\d+)\.(png|svg)\z)"));
    const auto match = logo.match(name);
    if (!match.hasMatch())
        return std::nullopt;
    // The colour is taken from the name without its extension, so the PNG and the SVG of one
    // plug-in match.
    const QString stem = match.captured(1);
    if (match.captured(2) == u"png")
        return ImageFile{solidPng(64, colourOf(stem)), QByteArrayLiteral("image/png"), {}, 0};
    return svg(vectorLogo(colourOf(stem), stem.left(1).toUpper()));
}

} // namespace Emulator::LogoImages
