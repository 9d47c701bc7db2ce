#pragma once
// Links of the wire (buttons, logos) travel as JSON strings. A string that is empty or not a valid
// URL fails the whole body, so no screen ever gets a link it cannot open.
#include "Platform/Json/JsonDecoder.h"

#include <QUrl>

namespace API {

template <>
struct JsonCodec<QUrl> {
    static constexpr const char *typeName = "URL";
    static QUrl decode(const JsonDecoder &d) {
        const QString text = d.string();
        QUrl url(text, QUrl::StrictMode);
        if (text.isEmpty() || !url.isValid())
            d.fail(DecodingError::Kind::dataCorrupted, QStringLiteral("Invalid URL string."));
        return url;
    }
    static QJsonValue encode(const QUrl &value) { return value.toString(QUrl::FullyEncoded); }
};

} // namespace API
