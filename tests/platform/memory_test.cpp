// Memory blocks: contents survive resizing across the heap/mapping boundary, growth is zeroed.
#include "tests/support/test_support.h"

#include <algorithm>

TEST(GlobalMemory, ResizingKeepsContentsAndZeroesGrowth)
{
    const DWORD sizes[] = {100, 3000000, 1048586, 4000, 2500000, 5};  // heap, mapping, shrink, grow...
    HGLOBAL h = GlobalAlloc(GHND, 10);
    ASSERT_NE(h, nullptr);
    DWORD size = 10;
    std::fill_n(GlobalLock(h), size, 0xAB);
    for (DWORD next : sizes) {
        SCOPED_TRACE(next);
        ASSERT_EQ(GlobalReAlloc(h, next, GMEM_ZEROINIT), h);
        ASSERT_EQ(GlobalSize(h), next);
        const BYTE* p = GlobalLock(h);
        DWORD kept = std::min(size, next);
        EXPECT_EQ(std::count(p, p + kept, 0xAB), static_cast<long>(kept));
        EXPECT_EQ(std::count(p + kept, p + next, 0), static_cast<long>(next - kept));
        std::fill_n(GlobalLock(h), next, 0xAB);
        size = next;
    }
    GlobalFree(h);
    EXPECT_EQ(GlobalBlocksAlive(), 0u);
}

TEST(GlobalMemory, FailureSeamFailsTheNthAllocationOnce)
{
    SetAllocationFailure(2);
    HGLOBAL a = GlobalAlloc(GHND, 8);
    HGLOBAL b = GlobalAlloc(GHND, 8);
    HGLOBAL c = GlobalReAlloc(a, 2000000, GMEM_ZEROINIT);
    EXPECT_NE(a, nullptr);
    EXPECT_EQ(b, nullptr);
    EXPECT_EQ(c, a);
    SetAllocationFailure(1);
    EXPECT_EQ(GlobalReAlloc(a, 3000000, 0), nullptr);  // growing counts as an allocation
    EXPECT_EQ(GlobalSize(a), 2000000u);                // and a failed one leaves the block as it was
    EXPECT_EQ(GlobalReAlloc(a, 10, 0), a);             // shrinking never fails
    GlobalFree(a);
}
