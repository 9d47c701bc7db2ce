#pragma once
// A URL handed to the app from outside (the first argument, or a second start forwarding its own).
// Whatever arrives this way comes from any program of the user's session, so it is taken only when
// it is one absolute URL of at most 2 KB, written out in full; anything else is refused with a
// reason and never reaches the app.
#include "Platform/Async/Error.h"

#include <QByteArray>
#include <QUrl>

namespace Platform {

// The longest URL the app is handed, in UTF-8 bytes.
inline constexpr qsizetype maxOpenUrlBytes = 2048;

class OpenUrlError : public Error {
public:
    using Error::Error;
};

// The URL in text. Throws OpenUrlError (what() gives the reason, never the text) for a text longer
// than maxOpenUrlBytes, with spaces or control characters, not a valid URL in strict mode, or
// without a scheme.
QUrl parseOpenUrl(const QByteArray &text);

} // namespace Platform
