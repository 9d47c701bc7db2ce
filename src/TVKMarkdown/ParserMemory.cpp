#include "TVKMarkdown/ParserMemory.h"

#include <QtGlobal>

#include <cmark-gfm.h>
#include <sanitizer/asan_interface.h>

#include <cstdlib>
#include <cstring>
#include <utility>

namespace TVKMarkdown::detail {

// At the start of each slab. A slab still holding blocks but no longer cut from is found again
// through their headers.
struct ParserMemory::Slab {
    ParserMemory *owner = nullptr;
    std::size_t size = 0;  // the index of its size
    std::size_t used = 0;  // bytes cut, this header's among them
    std::size_t taken = 0; // blocks out
};

namespace {

// Each block starts with a header: its slab, or none for a block of the C library's heap.
constexpr std::size_t kHeader = sizeof(void *);
constexpr std::size_t kSlabBytes = 64 * 1024;

thread_local ParserMemory *memoryOfThread = nullptr;

void *&headerOf(void *block) {
    return *reinterpret_cast<void **>(static_cast<char *>(block) - kHeader);
}

// Out of memory, the parser's own allocator ends the program too.
void *orAbort(void *block) {
    if (!block)
        qFatal("The Markdown parser is out of memory");
    return block;
}

// A slab goes back to the C library whole, none of it still out of bounds.
void freeSlab(void *slab) {
    ASAN_UNPOISON_MEMORY_REGION(slab, kSlabBytes);
    std::free(slab);
}

void *takeZeroed(std::size_t count, std::size_t size) {
    std::size_t bytes = 0;
    if (__builtin_mul_overflow(count, size, &bytes))
        qFatal("The Markdown parser asked for an impossible size");
    return memoryOfThread->allocate(bytes);
}

void *takeAgain(void *block, std::size_t size) {
    return memoryOfThread->resize(block, size);
}

void giveBack(void *block) {
    memoryOfThread->release(block);
}

cmark_mem allocatorOfThreads{takeZeroed, takeAgain, giveBack};

} // namespace

ParserMemory::ParserMemory()
    : before_(std::exchange(memoryOfThread, this)) {}

// Every block is back by now: the parser has gone, and each document with the call that made it.
ParserMemory::~ParserMemory() {
    for (Slab *slab : current_)
        freeSlab(slab);
    for (Slab *slab : spare_)
        freeSlab(slab);
    memoryOfThread = before_;
}

cmark_mem *ParserMemory::allocator() {
    return &allocatorOfThreads;
}

ParserMemory::Slab *ParserMemory::newSlab(std::size_t size) {
    Slab *slab = nullptr;
    if (spare_.empty()) {
        slab = static_cast<Slab *>(orAbort(std::malloc(kSlabBytes)));
    } else {
        slab = spare_.back();
        spare_.pop_back();
    }
    *slab = Slab{this, size, sizeof(Slab), 0};
    return slab;
}

void *ParserMemory::allocate(std::size_t bytes) {
    if (bytes == 0)
        bytes = 1;
    if (bytes > kStep * kSizes) {
        char *start = static_cast<char *>(orAbort(std::calloc(1, kHeader + bytes)));
        return start + kHeader;
    }
    const std::size_t index = (bytes - 1) / kStep;
    const std::size_t stride = kHeader + (index + 1) * kStep;
    Slab *&current = current_[index];
    if (!current || current->used + stride > kSlabBytes) {
        // A full slab is left to its blocks: the last of them to come back frees it.
        if (current && current->taken == 0)
            current->used = sizeof(Slab);
        else
            current = newSlab(index);
    }
    Slab *slab = current;
    char *block = reinterpret_cast<char *>(slab) + slab->used + kHeader;
    slab->used += stride;
    ++slab->taken;
    // A slab cut again from its start may lay a header where a block given back was.
    ASAN_UNPOISON_MEMORY_REGION(block - kHeader, stride);
    headerOf(block) = slab;
    std::memset(block, 0, stride - kHeader);
    return block;
}

void *ParserMemory::resize(void *block, std::size_t bytes) {
    if (!block)
        return allocate(bytes);
    const auto *slab = static_cast<Slab *>(headerOf(block));
    if (!slab) {
        // A block of the heap stays there, whatever its new size.
        void *start = std::realloc(static_cast<char *>(block) - kHeader, kHeader + bytes);
        return static_cast<char *>(orAbort(start)) + kHeader;
    }
    const std::size_t capacity = (slab->size + 1) * kStep;
    if (bytes <= capacity)
        return block;
    void *moved = allocate(bytes);
    std::memcpy(moved, block, capacity);
    release(block);
    return moved;
}

void ParserMemory::release(void *block) {
    if (!block)
        return;
    auto *slab = static_cast<Slab *>(headerOf(block));
    if (!slab) {
        std::free(static_cast<char *>(block) - kHeader);
        return;
    }
    // The counts are not shared between threads: a block given back on another thread than the one
    // that took it would corrupt them.
    Q_ASSERT(slab->owner == this);
    // Without its own heap blocks, a sanitizer build would no longer see the parser read or write a
    // block it gave back; the block stays out of bounds until it is cut again.
    ASAN_POISON_MEMORY_REGION(block, (slab->size + 1) * kStep);
    if (--slab->taken > 0)
        return;
    if (slab == current_[slab->size]) {
        slab->used = sizeof(Slab); // cut from its start again
    } else if (spare_.size() < kSpareSlabs) {
        spare_.push_back(slab);
    } else {
        freeSlab(slab);
    }
}

} // namespace TVKMarkdown::detail
