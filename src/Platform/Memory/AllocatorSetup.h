#pragma once

namespace Platform {

// Sets glibc's heap thresholds once, before any thread starts. A streamed reply frees and
// allocates buffers of the reply's size on every event; with the default dynamic thresholds glibc
// returns that memory to the system and maps it again each time. Does nothing in sanitizer builds,
// whose allocator is not glibc's.
void setUpAllocator();

} // namespace Platform
