#pragma once
// Heap bytes in use and their peak, counted by wrapping the C library's allocator in this program,
// so Qt's, cmark-gfm's and our own allocations all count. Not available under AddressSanitizer,
// which brings an allocator of its own.
#include <cstddef>
#include <optional>

namespace HeapPeak {

// Starts a new measurement from the bytes in use now.
void reset();
// The highest number of bytes in use above the start since reset(); nothing without the counter.
std::optional<std::size_t> peakSinceReset();

} // namespace HeapPeak
