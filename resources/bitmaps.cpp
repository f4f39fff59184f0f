// The block tiles, the two window pictures and the program icon, compiled in as XPM data.
#include "platform/resources.h"

#include <cstdio>
#include <strings.h>

namespace {
#include "resources/bitmaps/blt0.xpm"
#include "resources/bitmaps/blt1.xpm"
#include "resources/bitmaps/blt2.xpm"
#include "resources/bitmaps/blt3.xpm"
#include "resources/bitmaps/blt4.xpm"
#include "resources/bitmaps/blt5.xpm"
#include "resources/bitmaps/blt6.xpm"
#include "resources/bitmaps/blt7.xpm"
#include "resources/bitmaps/blt8.xpm"
#include "resources/bitmaps/keld31.xpm"
#include "resources/bitmaps/micro.xpm"
#include "resources/bitmaps/speaker.xpm"

struct NamedBitmap {
    const char* name;
    const char* const* xpm;
};

// Names must stay unique without regard to case, because the lookup stops at the first match. The
// entries only point to the included arrays, which live as long as the program.
const NamedBitmap BITMAPS[] = {
    {"BLT0", blt0_xpm}, {"BLT1", blt1_xpm},       {"BLT2", blt2_xpm},   {"BLT3", blt3_xpm},
    {"BLT4", blt4_xpm}, {"BLT5", blt5_xpm},       {"BLT6", blt6_xpm},   {"BLT7", blt7_xpm},
    {"BLT8", blt8_xpm}, {"SPEAKER", speaker_xpm}, {"MICRO", micro_xpm}, {"KELD31", keld31_xpm},
};
}  // namespace

// The result points to static data, so callers must not free it; "blt0" finds "BLT0".
const char* const* FindBitmapResource(const char* name)
{
    if (!name)
        return nullptr;
    for (const NamedBitmap& b : BITMAPS)
        if (::strcasecmp(name, b.name) == 0)
            return b.xpm;
    return nullptr;
}

bool XpmSize(const char* const* xpm, int* width, int* height, int* colours)
{
    int w = 0, h = 0, n = 0, cpp = 0;
    // All four numbers must be read and be positive: "32 32 16 1" gives 32, 32 and 16, while "32
    // 32 16" fails. The fourth, characters per pixel, is checked but not handed back. The outputs
    // are written only after this test, so a failure leaves them unchanged.
    if (!xpm || !xpm[0] || std::sscanf(xpm[0], "%d %d %d %d", &w, &h, &n, &cpp) != 4 || w <= 0 || h <= 0 || n <= 0 ||
        cpp <= 0)
        return false;
    *width = w;
    *height = h;
    *colours = n;
    return true;
}
