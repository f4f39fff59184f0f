// Growable global memory blocks (GlobalAlloc and friends) with an allocation-failure seam for tests.
#pragma once

#include "platform/wintypes.h"

#include <cstddef>

inline constexpr UINT GMEM_FIXED = 0x0000;
inline constexpr UINT GMEM_MOVEABLE = 0x0002;
inline constexpr UINT GMEM_ZEROINIT = 0x0040;
inline constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;

// A new block of exactly `size` bytes, or nullptr when memory is lacking.
HGLOBAL GlobalAlloc(UINT flags, DWORD size);
// Resizes in place where the allocator can; bytes added are zeroed with GMEM_ZEROINIT.
// On failure returns nullptr and the block is unchanged.
HGLOBAL GlobalReAlloc(HGLOBAL h, DWORD size, UINT flags);
// Always returns nullptr (success), as the program expects.
HGLOBAL GlobalFree(HGLOBAL h);
DWORD GlobalSize(HGLOBAL h);
// The block's bytes; valid until the next GlobalReAlloc or GlobalFree of the block.
BYTE* GlobalLock(HGLOBAL h);
BOOL GlobalUnlock(HGLOBAL h);

// Test seam: the n-th allocation or growth from now (1 = the next) fails once; 0 disables.
void SetAllocationFailure(int n);
// Number of blocks currently alive (tests check that nothing leaks).
std::size_t GlobalBlocksAlive();
