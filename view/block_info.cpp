// The current block's information: its type in words and one value in a small control.
#include "view/block_views.h"
#include "view/window_globals.h"
#include "voice/image.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {
// Shows what the current block is by looking up its type byte in a table of label texts, places
// and controls. DrawBlockInfo finds the block at spDataBlockHeader, has DrawLabel write the texts,
// then fills and shows the one control, with a number from BlockValue or the text of a message
// block. Controls are shown here but not hidden, so one left from another block type stays until
// other code hides it.
enum class Shown { None, Static, Edit, BigEdit };

struct Label {
    const char* text;  // nullptr: none
    int chars;         // x = W/2 − chars·cw
    double row;        // y = row·H
};

struct BlockInfo {
    Label first, second;
    Shown control;
};

// By block type 0 to 8.
const BlockInfo INFO[BLOCK_TYPES] = {
    {{"End of file block", 8, 0.85}, {}, Shown::None},
    {{"Data Block", 5, 0.79}, {"bytes long", 5, 0.91}, Shown::Static},
    {{"Data Block", 5, 0.79}, {"bytes long", 5, 0.91}, Shown::Static},
    {{"Silence Block", 7, 0.79}, {"milliseconds", 6, 0.91}, Shown::Edit},
    {{"Marker Block", 6, 0.79}, {}, Shown::Edit},
    {{"Message Block", 7, 0.79}, {}, Shown::BigEdit},
    {{"Repeat Start Block", 9, 0.79}, {"times", 2, 0.91}, Shown::Edit},
    {{"Repeat End Block", 8, 0.85}, {}, Shown::None},
    {{"Unknown block type", 9, 0.79}, {"bytes long", 5, 0.91}, Shown::Static},
};

// With W = 640, cw = 8 and H = 480, the label {8, 0.85} starts at x = 320 − 64 = 256 and y = 408.
void DrawLabel(HDC hdc, const Label& label)
{
    if (label.text)
        TextOut(hdc, xsize / 2 - label.chars * xchar, int(label.row * double(ysize)), label.text,
                int(std::strlen(label.text)));
}

// The block's one value as the control shows it.
LONG BlockValue(const BYTE* head)
{
    const DWORD length = BlockLength(head);
    // The low byte comes first: 0x10, 0x27 gives 39 · 256 + 16 = 10000.
    const LONG v = LONG(head[5]) * 256 + head[4];
    switch (head[0]) {
    // The rate and packing bytes count in the block's length but are not samples.
    case BLOCK_DATA: return LONG(length) - 2;
    // 10000 samples at 8000 Hz show as 1250 ms; a rate of 0 shows 0 instead of dividing by it.
    case BLOCK_SILENCE: return lSamplingRate ? LONG(double(v) * 1000.0 / double(lSamplingRate)) : 0;
    case BLOCK_MARKER: return v;
    // The block stores one less than the number of plays, so a stored 2 shows as 3.
    case BLOCK_REPEAT_START: return v + 1;
    default: return LONG(length);
    }
}
}  // namespace

void DrawBlockInfo()
{
    const BYTE* image = ImageBytes();
    if (!image || spDataBlockHeader >= ImageBufferSize())
        return;
    const BYTE* head = image + spDataBlockHeader;
    // Type bytes above the known ones share the unknown entry, which keeps the index inside the
    // table.
    const BlockInfo& info = INFO[head[0] <= BLOCK_UNKNOWN ? head[0] : BLOCK_UNKNOWN];

    HDC hdc = GetDC(hWnd);
    SetBkColor(hdc, BACKGROUND_COLOR);
    DrawLabel(hdc, info.first);
    DrawLabel(hdc, info.second);

    // A screen reader names the control after the texts around it.
    std::string name = info.first.text;
    if (info.second.text)
        name = name + ", " + info.second.text;

    HWND control = nullptr;
    switch (info.control) {
    case Shown::None: break;
    case Shown::Static: control = hwndstatic; break;
    case Shown::Edit: control = hwndedit; break;
    case Shown::BigEdit: control = hwndbigedit; break;
    }
    if (control) {
        if (control == hwndbigedit) {
            const char* text = reinterpret_cast<const char*>(head + 4);
            // The text may lack a closing zero, so the block's length bounds the search and the
            // copy supplies the terminator.
            SetWindowText(control, std::string(text, strnlen(text, BlockLength(head))).c_str());
        } else {
            char value[16];
            std::snprintf(value, sizeof value, "%li", long(BlockValue(head)));
            SetWindowText(control, value);
        }
        SetAccessibleName(control, name.c_str());
        ShowWindow(control, SW_SHOW);
    }
    ReleaseDC(hWnd, hdc);
}
