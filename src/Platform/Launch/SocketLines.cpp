/*
 * Cuts a byte view into lines at each line feed, stopping at the first one that is over the limit
 * or still unfinished.
 */
#include "Platform/Launch/SocketLines.h"

namespace Platform {

SocketLines takeSocketLines(QByteArrayView bytes, qsizetype maxLine, qsizetype maxLines) {
    SocketLines taken;
    while (maxLines < 0 || taken.lines.size() < maxLines) {
        const QByteArrayView rest = bytes.sliced(taken.consumed);
        const qsizetype end = rest.indexOf('\n');
        // An unfinished line is measured too: with maxLine 4, "abcde" is refused before its line
        // feed arrives, while "abcd" waits.
        if ((end < 0 ? rest.size() : end) > maxLine) {
            taken.tooLong = true;
            break;
        }
        if (end < 0)
            break;
        taken.lines.append(rest.first(end).toByteArray());
        taken.consumed += end + 1;
    }
    return taken;
}

} // namespace Platform
