#include "Platform/Launch/OpenUrl.h"

namespace Platform {

QUrl parseOpenUrl(const QByteArray &text) {
    if (text.isEmpty())
        throw OpenUrlError("the URL is empty");
    if (text.size() > maxOpenUrlBytes)
        throw OpenUrlError("the URL is longer than 2048 bytes");
    // A space, a line break or any other control character has no place in a URL written out in
    // full; tolerant parsing would quietly encode it and hand on something the sender did not write.
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7f)
            throw OpenUrlError("the URL holds a space or a control character");
    }
    const QString decoded = QString::fromUtf8(text);
    if (decoded.toUtf8() != text)
        throw OpenUrlError("the URL is not UTF-8");
    const QUrl url(decoded, QUrl::StrictMode);
    if (!url.isValid())
        throw OpenUrlError("the URL is not valid");
    if (url.scheme().isEmpty())
        throw OpenUrlError("the URL has no scheme");
    return url;
}

} // namespace Platform
