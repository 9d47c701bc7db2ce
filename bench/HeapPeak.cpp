/*
 * Replaces the C allocation functions with wrappers that forward to glibc's __libc_ entry points
 * and keep a running count of bytes in use, raising a peak as it grows. reset() copies that count
 * into base and peak, and peakSinceReset() returns their difference. Under AddressSanitizer the
 * wrappers are left out and there is no figure.
 */
#include "HeapPeak.h"

#include <atomic>

#if defined(__SANITIZE_ADDRESS__)

namespace HeapPeak {
void reset() {}
std::optional<std::size_t> peakSinceReset() {
    return std::nullopt;
}
} // namespace HeapPeak

#else

#include <malloc.h>

extern "C" {
void *__libc_malloc(size_t size);
void *__libc_calloc(size_t count, size_t size);
void *__libc_realloc(void *pointer, size_t size);
void *__libc_memalign(size_t alignment, size_t size);
void __libc_free(void *pointer);
}

namespace {

std::atomic<std::size_t> inUse{0};
std::atomic<std::size_t> peak{0};
std::atomic<std::size_t> base{0};

void added(void *pointer) {
    if (!pointer)
        return;
    // The block's usable size, which can be at least the size asked for, is read again on release,
    // so both sides count the same amount.
    const std::size_t size = malloc_usable_size(pointer);
    const std::size_t now = inUse.fetch_add(size, std::memory_order_relaxed) + size;
    std::size_t seen = peak.load(std::memory_order_relaxed);
    // A failed exchange reloads seen, so the loop ends once another thread has stored a peak as
    // high.
    while (now > seen && !peak.compare_exchange_weak(seen, now, std::memory_order_relaxed)) {
    }
}

void removed(void *pointer) {
    if (pointer)
        inUse.fetch_sub(malloc_usable_size(pointer), std::memory_order_relaxed);
}

} // namespace

extern "C" {

void *malloc(size_t size) {
    void *pointer = __libc_malloc(size);
    added(pointer);
    return pointer;
}

void *calloc(size_t count, size_t size) {
    void *pointer = __libc_calloc(count, size);
    added(pointer);
    return pointer;
}

void *realloc(void *pointer, size_t size) {
    // Must precede the call, which may free the old block; a moving realloc thus never counts both
    // blocks.
    removed(pointer);
    void *moved = __libc_realloc(pointer, size);
    // A failed realloc leaves the old block in place.
    added(moved ? moved : (size ? pointer : nullptr));
    return moved;
}

void free(void *pointer) {
    removed(pointer);
    __libc_free(pointer);
}

void *memalign(size_t alignment, size_t size) {
    void *pointer = __libc_memalign(alignment, size);
    added(pointer);
    return pointer;
}

void *aligned_alloc(size_t alignment, size_t size) {
    return memalign(alignment, size);
}

int posix_memalign(void **out, size_t alignment, size_t size) {
    void *pointer = memalign(alignment, size);
    if (!pointer)
        return 12; // ENOMEM
    *out = pointer;
    return 0;
}

} // extern "C"

namespace HeapPeak {

void reset() {
    // Taking peak from base, not from a second read of inUse, starts the difference at 0.
    base = inUse.load();
    peak = base.load();
}

std::optional<std::size_t> peakSinceReset() {
    return peak.load() - base.load();
}

} // namespace HeapPeak

#endif
