#include "Platform/Memory/AllocatorSetup.h"

#include <malloc.h>

namespace Platform {

void setUpAllocator() {
#if !defined(__SANITIZE_ADDRESS__)
    // Fixed thresholds also switch off glibc's sliding mmap threshold, which otherwise grows and
    // shrinks with the sizes freed and keeps large buffers going back and forth to the system.
    mallopt(M_MMAP_THRESHOLD, 64 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    mallopt(M_TOP_PAD, 64 * 1024 * 1024);
#endif
}

} // namespace Platform
