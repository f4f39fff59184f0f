// The file overview: one tile per block from wFilePos on, the current block's tile inverted.
#include "view/block_views.h"
#include "view/paint.h"
#include "view/window_globals.h"
#include "voice/image.h"

// Draws the row of block tiles and inverts the current one. DrawFile reaches a block by stepping
// through the image with NextBlock from the header's DataOffset, first past wFilePos blocks, then
// once per tile drawn. OverviewTop gives the tiles and the mark the same top edge.
int OverviewTop() { return int(0.55 * double(ysize)); }

void DrawFile(HDC hdc)
{
    const BYTE* image = ImageBytes();
    if (!image)
        return;
    const DWORD size = ImageBufferSize();
    DWORD p = reinterpret_cast<const VFHEADER*>(image)->DataOffset;
    for (WORD i = 0; i < wFilePos && p < size && image[p] != BLOCK_END; ++i)
        p = NextBlock(image, p, size);

    const int top = OverviewTop();
    const int slots = xsize / TILE_WIDTH;
    // Stops at the last block, the last whole tile or the end of the buffer, whichever comes
    // first.
    for (int i = wFilePos, j = 0; i < wBlockCount && j < slots && p < size; ++i, ++j) {
        const BYTE type = image[p];
        DrawBitmap(hdc, hbBlt[type <= BLOCK_UNKNOWN ? type : BLOCK_UNKNOWN], TILE_WIDTH * j, top);
        if (i + 1 < wBlockCount && type != BLOCK_END)
            p = NextBlock(image, p, size);
    }

    // A current block scrolled off to the left gets no mark; with wFilePos 10, block 12 is marked
    // from x = 64.
    if (wCurrentBlock >= wFilePos) {
        const long x = TILE_WIDTH * long(wCurrentBlock - wFilePos);
        if (x < xsize) {
            RECT mark{LONG(x), top, LONG(x + TILE_WIDTH - 1), top + TILE_HEIGHT};
            InvertRect(hdc, &mark);
        }
    }
}
