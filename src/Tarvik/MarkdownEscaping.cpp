/*
 * Both functions copy their input one UTF-16 code unit at a time and replace a fixed set of
 * characters; the others, surrogate halves included, pass unchanged.
 */
#include "Tarvik/MarkdownEscaping.h"

namespace Tarvik::MarkdownEscaping {

// A "%" passes unchanged, so a target that is already encoded is not encoded twice: "a%20b (c)"
// gives "a%20b%20%28c%29".
QString linkTarget(const QString &url) {
    QString out;
    out.reserve(url.size());
    for (const QChar c : url) {
        switch (c.unicode()) {
        case u' ':
            out += QLatin1String("%20");
            break;
        case u'(':
            out += QLatin1String("%28");
            break;
        case u')':
            out += QLatin1String("%29");
            break;
        case u'<':
            out += QLatin1String("%3C");
            break;
        case u'>':
            out += QLatin1String("%3E");
            break;
        case u'\n':
            out += QLatin1String("%0A");
            break;
        case u'\r':
            out += QLatin1String("%0D");
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Each line break character gives a space of its own, so CR LF becomes two; "[1] Notes" gives
// "\[1\] Notes".
QString linkText(const QString &text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'[':
            out += QLatin1String("\\[");
            break;
        case u']':
            out += QLatin1String("\\]");
            break;
        case u'\n':
        case u'\r':
            out += u' ';
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace Tarvik::MarkdownEscaping
