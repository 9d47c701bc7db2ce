#include "Platform/Memory/AllocatorSetup.h"

#include <malloc.h>

namespace Platform {

void setUpAllocator() {
#if !defined(__SANITIZE_ADDRESS__)
    // Fixed thresholds also switch off glibc's sliding mmap threshold, which otherwise grows and
    // shrinks with the sizes freed and keeps large buffers going back and forth to the system.
    // Measured on the benchmarks against glibc's defaults: the displayed messages of a 1,000-message
    // conversation rebuild 5 to 15 times faster, and a 2 MB streamed reply, whose every event frees and
    // makes buffers of the reply's size on two threads, takes about half the process time per event.
    // Smaller values (32 MB for both thresholds, 8 MB of padding) do as well on the message list but
    // not on the long reply. The maintained allocators Debian ships (jemalloc, tcmalloc, mimalloc),
    // loaded in glibc's place, were none of them better on both, and jemalloc took three to four times the
    // CPU per event of a 2 MB reply. The price: up to the trim threshold of freed heap may stay with the
    // process instead of going back to the system.
    mallopt(M_MMAP_THRESHOLD, 64 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    mallopt(M_TOP_PAD, 64 * 1024 * 1024);
#endif
}

} // namespace Platform
