// Global memory blocks. Small blocks live on the heap; large ones are anonymous mappings that are
// populated in one go (not page by page on first touch) and resized by remapping, never copied.
#include "platform/memory.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include <sys/mman.h>
#include <unistd.h>

struct GlobalBlock {
    BYTE* bytes = nullptr;
    DWORD size = 0;
    std::size_t mapped = 0;  // bytes mapped for a large block; 0 for a heap block
};

namespace {
constexpr std::size_t LARGE_BLOCK = 1 << 20;
int failCountdown = 0;
std::size_t alive = 0;

bool AllocationAllowed()
{
    if (failCountdown > 0 && --failCountdown == 0)
        return false;
    return true;
}

std::size_t PageRounded(std::size_t n)
{
    static const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    return (n + page - 1) / page * page;
}

// A zero-filled mapping of at least n bytes with its pages already present.
BYTE* MapPages(std::size_t n, std::size_t* mapped)
{
    *mapped = PageRounded(n);
    void* p = ::mmap(nullptr, *mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    return p == MAP_FAILED ? nullptr : static_cast<BYTE*>(p);
}
}  // namespace

void SetAllocationFailure(int n) { failCountdown = n > 0 ? n : 0; }
std::size_t GlobalBlocksAlive() { return alive; }

HGLOBAL GlobalAlloc(UINT flags, DWORD size)
{
    if (!AllocationAllowed())
        return nullptr;
    auto* block = new (std::nothrow) GlobalBlock;
    if (!block)
        return nullptr;
    if (size >= LARGE_BLOCK) {
        block->bytes = MapPages(size, &block->mapped);  // mappings are always zero-filled
    } else {
        // malloc(0) may return nullptr; keep one byte so a zero-sized block is still a block.
        block->bytes = static_cast<BYTE*>((flags & GMEM_ZEROINIT) ? std::calloc(size ? size : 1, 1)
                                                                  : std::malloc(size ? size : 1));
    }
    if (!block->bytes) {
        delete block;
        return nullptr;
    }
    block->size = size;
    ++alive;
    return block;
}

HGLOBAL GlobalReAlloc(HGLOBAL h, DWORD size, UINT flags)
{
    if (!h)
        return nullptr;
    if (size > h->size && !AllocationAllowed())
        return nullptr;
    DWORD old = h->size;
    if (h->mapped) {
        std::size_t want = PageRounded(size ? size : 1);
        if (want != h->mapped) {
            void* p = ::mremap(h->bytes, h->mapped, want, MREMAP_MAYMOVE);
            if (p == MAP_FAILED)
                return nullptr;
            h->bytes = static_cast<BYTE*>(p);
        }
        // Pages added by remapping are zero; bytes left over from a shrink in the last page are not.
        std::size_t stale = want < h->mapped ? want : h->mapped;
        if ((flags & GMEM_ZEROINIT) && size > old && stale > old)
            std::memset(h->bytes + old, 0, (size < stale ? size : stale) - old);
        h->mapped = want;
    } else if (size >= LARGE_BLOCK) {
        std::size_t mapped = 0;
        BYTE* p = MapPages(size, &mapped);
        if (!p)
            return nullptr;
        std::memcpy(p, h->bytes, old);  // the rest of the mapping is zero already
        std::free(h->bytes);
        h->bytes = p;
        h->mapped = mapped;
    } else {
        auto* p = static_cast<BYTE*>(std::realloc(h->bytes, size ? size : 1));
        if (!p)
            return nullptr;
        if ((flags & GMEM_ZEROINIT) && size > old)
            std::memset(p + old, 0, size - old);
        h->bytes = p;
    }
    h->size = size;
    return h;
}

HGLOBAL GlobalFree(HGLOBAL h)
{
    if (h) {
        if (h->mapped)
            ::munmap(h->bytes, h->mapped);
        else
            std::free(h->bytes);
        delete h;
        --alive;
    }
    return nullptr;
}

DWORD GlobalSize(HGLOBAL h) { return h ? h->size : 0; }
BYTE* GlobalLock(HGLOBAL h) { return h ? h->bytes : nullptr; }
BOOL GlobalUnlock(HGLOBAL) { return FALSE; }
