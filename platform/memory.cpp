// Global memory blocks over malloc/realloc: large blocks grow and shrink by remapping, not copying.
#include "platform/memory.h"

#include <cstdlib>
#include <cstring>
#include <new>

struct GlobalBlock {
    BYTE* bytes = nullptr;
    DWORD size = 0;
};

namespace {
int failCountdown = 0;
std::size_t alive = 0;

bool AllocationAllowed()
{
    if (failCountdown > 0 && --failCountdown == 0)
        return false;
    return true;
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
    // malloc(0) may return nullptr; keep one byte so a zero-sized block is still a block.
    block->bytes = static_cast<BYTE*>((flags & GMEM_ZEROINIT) ? std::calloc(size ? size : 1, 1)
                                                               : std::malloc(size ? size : 1));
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
    auto* bytes = static_cast<BYTE*>(std::realloc(h->bytes, size ? size : 1));
    if (!bytes)
        return nullptr;
    if ((flags & GMEM_ZEROINIT) && size > h->size)
        std::memset(bytes + h->size, 0, size - h->size);
    h->bytes = bytes;
    h->size = size;
    return h;
}

HGLOBAL GlobalFree(HGLOBAL h)
{
    if (h) {
        std::free(h->bytes);
        delete h;
        --alive;
    }
    return nullptr;
}

DWORD GlobalSize(HGLOBAL h) { return h ? h->size : 0; }
BYTE* GlobalLock(HGLOBAL h) { return h ? h->bytes : nullptr; }
BOOL GlobalUnlock(HGLOBAL) { return FALSE; }
