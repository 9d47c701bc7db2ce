#include "TVKMarkdown/Views/JpegScans.h"

#include <algorithm>

namespace TVKMarkdown::JpegScans {

namespace {

constexpr uchar markerPrefix = 0xFF;
constexpr uchar startOfScan = 0xDA;
constexpr uchar endOfImage = 0xD9;

// Markers without a length: the start of the image, the restarts within a scan's data, and TEM. A
// zero after the prefix is a data byte the encoder stuffed in a scan.
bool hasNoLength(uchar marker) {
    return marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8);
}

} // namespace

int count(QByteArrayView bytes, int limit) {
    const auto at = [&bytes](qsizetype i) { return uchar(bytes[i]); };
    int scans = 0;
    qsizetype i = 0;
    while (scans <= limit) {
        // As the decoder does, whatever lies before a marker (a scan's data, stray bytes) is skipped,
        // and so are fill bytes of the prefix.
        while (i < bytes.size() && at(i) != markerPrefix)
            ++i;
        while (i < bytes.size() && at(i) == markerPrefix)
            ++i;
        if (i >= bytes.size())
            break;
        const uchar marker = at(i++);
        if (marker == endOfImage)
            break;
        if (hasNoLength(marker))
            continue;
        if (i + 2 > bytes.size())
            break;
        // The length counts its own two bytes.
        i += std::max(2, at(i) << 8 | at(i + 1));
        if (marker == startOfScan)
            ++scans;
    }
    return scans;
}

} // namespace TVKMarkdown::JpegScans
