#pragma once
// The scans of a JPEG, counted from its markers without decoding a pixel. The decoder passes over the
// whole image once per scan of a progressive file, and a scan header of ten bytes with no data makes
// one, so the count tells what decoding will cost before it starts.
#include <QByteArrayView>

namespace TVKMarkdown::JpegScans {

// The start-of-scan markers before the end of the image (or of bytes), walked as the decoder reads
// them: segments skipped by their length, bytes between segments and inside a scan's data skipped up
// to the next marker that is neither a stuffed zero nor a restart. Counts up to limit + 1 and stops
// there.
int count(QByteArrayView bytes, int limit);

} // namespace TVKMarkdown::JpegScans
