#pragma once
// The memory a thread's Markdown parser takes its blocks from. Internal to the module.
//
// The parser's inline pass keeps every run of emphasis marks of a paragraph in a list, and walks
// that list back to its start at each link whose text holds no such run. Taken from the C
// library's heap, the runs lie scattered among the paragraph's other blocks, and each step of that
// walk waits on memory: a paragraph dense with emphasis marks and links then costs the parser
// several times its text. Here small blocks of one size are cut from slabs of their own, one after
// the other, so the walk reads memory in order. A block given back is not cut again on its own,
// which would scatter the next paragraph's runs; its slab is, once all its blocks are back.
#include <array>
#include <cstddef>
#include <vector>

struct cmark_mem;

namespace TVKMarkdown::detail {

class ParserMemory {
public:
    ParserMemory();
    ~ParserMemory();
    ParserMemory(const ParserMemory &) = delete;
    ParserMemory &operator=(const ParserMemory &) = delete;

    // The allocator to make this thread's parser with, while this is the thread's newest. A block it
    // gives must be given back on the thread that took it, while this object lives: a parse and its
    // document stay within one call.
    cmark_mem *allocator();

    // Zeroed, as the parser expects of its allocator.
    void *allocate(std::size_t size);
    void *resize(void *block, std::size_t size);
    void release(void *block);

private:
    // Blocks of up to kStep * kSizes bytes come from slabs, one size to a slab.
    static constexpr std::size_t kStep = 8;
    static constexpr std::size_t kSizes = 6;
    // Slabs all of whose blocks are back are kept for any size, up to this many: handed back to the
    // C library, they would come back as fresh pages, each written to on its first use, on every
    // parse of a long reply.
    static constexpr std::size_t kSpareSlabs = 16;
    struct Slab;
    Slab *newSlab(std::size_t size);
    std::array<Slab *, kSizes> current_{}; // of each size, the slab blocks are cut from
    std::vector<Slab *> spare_;
    ParserMemory *before_; // the thread's memory before this one
};

} // namespace TVKMarkdown::detail
