// libFuzzer harness for the clipboard reader: the input's first two bytes choose Paste or Merge,
// the block type and the insertion point in a small image; the rest is the clipboard's wave
// data, as another program may have put it there. Afterwards the image must walk cleanly, a
// paste must have added exactly the samples the data holds or nothing at all, and a merge must
// have changed nothing but the block's samples.
#include "edit/clipboard_edit.h"
#include "edit/selection_math.h"
#include "include/brelm31.h"
#include "platform/clipboard.h"
#include "platform/memory.h"
#include "platform/msgbox.h"
#include "shell/state.h"
#include "voice/image.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

// The clipboard, held here: the window layer's own needs a display.
namespace {
std::vector<BYTE> clipboard;
HGLOBAL held = nullptr;
}  // namespace

BOOL IsClipboardFormatAvailable(UINT format) { return format == CF_WAVE; }
BOOL OpenClipboard(HWND) { return TRUE; }
BOOL CloseClipboard()
{
    held = GlobalFree(held);
    return TRUE;
}
BOOL EmptyClipboard() { return TRUE; }
HGLOBAL SetClipboardData(UINT, HGLOBAL block)
{
    GlobalFree(block);
    return block;
}
HGLOBAL GetClipboardData(UINT)
{
    held = GlobalFree(held);
    held = GlobalAlloc(GMEM_MOVEABLE, DWORD(clipboard.size()));
    if (held && !clipboard.empty())
        std::memcpy(GlobalLock(held), clipboard.data(), clipboard.size());
    return held;
}
HWND SetClipboardViewer(HWND) { return nullptr; }
BOOL ChangeClipboardChain(HWND, HWND) { return TRUE; }

namespace {
void Check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

std::vector<BYTE> Image(BYTE type, DWORD samples)
{
    std::vector<BYTE> image(26);
    WriteStandardHeader(image.data());
    const DWORD length = samples + (type == BLOCK_DATA ? 2 : 0);
    image.insert(image.end(), {type, BYTE(length), BYTE(length >> 8), BYTE(length >> 16)});
    if (type == BLOCK_DATA)
        image.insert(image.end(), {131, 0});
    for (DWORD i = 0; i < samples; ++i)
        image.push_back(BYTE(i * 37));
    image.insert(image.end(), {BLOCK_MARKER, 2, 0, 0, 0x42, 0x24, BLOCK_END});
    return image;
}

void Install(const std::vector<BYTE>& image)
{
    hMemoryData = GlobalAlloc(GHND, DWORD(image.size()));
    std::memcpy(GlobalLock(hMemoryData), image.data(), image.size());
    lFileLength = LONG(image.size());
    wBlockCount = 3;
    wCurrentBlock = 0;
    bDataFileLoaded = 1;
    SetDataPointer(0);
}

std::vector<BYTE> Now() { return {ImageBytes(), ImageBytes() + lFileLength}; }
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // The refusals' messages go to standard error: libFuzzer closes it for the routines (its own
    // and the sanitizers' output move to a copy) unless told otherwise.
    static std::vector<char*> arguments(*argv, *argv + *argc);
    static char closeStderr[] = "-close_fd_mask=2";
    bool given = false;
    for (char* a : arguments)
        given = given || std::strncmp(a, "-close_fd_mask=", 15) == 0;
    if (!given)
        arguments.insert(arguments.begin() + 1, closeStderr);
    arguments.push_back(nullptr);
    *argc = int(arguments.size() - 1);
    *argv = arguments.data();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    // Nothing of one input may stay for the next: a record kept of every input grows without bound.
    ResetProgramState();
    ClearMessageBoxLog();
    const bool merge = data[0] & 1;
    const BYTE type = (data[0] & 2) ? BLOCK_CONTINUATION : BLOCK_DATA;
    const DWORD n = DWORD(data[0] >> 2);  // 0 to 63 samples
    const float start = float(data[1]) / 255.0f;
    clipboard.assign(data + 2, data + size);
    const std::vector<BYTE> before = Image(type, n);
    Install(before);

    const std::size_t headSize = type == BLOCK_DATA ? 32 : 30;
    if (merge) {
        TakeClipboardData();
        Merge(start);
        ReleaseClipboardData();
        const std::vector<BYTE> after = Now();
        Check(after.size() == before.size());
        Check(std::equal(before.begin(), before.begin() + long(headSize), after.begin()));
        Check(std::equal(before.begin() + long(headSize + n), before.end(), after.begin() + long(headSize + n)));
    } else {
        const DWORD r = PasteSelection(start, 640);
        const std::vector<BYTE> after = Now();
        if (r == 0) {
            Check(after == before);
        } else {
            // The samples taken are those the data holds behind its header.
            Check(clipboard.size() >= sizeof(WAVEHEADER));
            const std::size_t s = after.size() - before.size();
            Check(s <= clipboard.size() - sizeof(WAVEHEADER));
            SetDataPointer(0);
            Check(SampleCount() == n + s);
            const LONG i = SampleIndex(n, start);
            Check(std::equal(clipboard.begin() + sizeof(WAVEHEADER), clipboard.begin() + long(sizeof(WAVEHEADER) + s),
                             after.begin() + long(headSize) + i));
            Check(std::equal(before.end() - 7, before.end(), after.end() - 7));
        }
    }
    WORD count = 0;
    Check(CountBlocks(ImageBytes(), DWORD(lFileLength), ImageBufferSize(), &count) && count == 3);
    hMemoryData = GlobalFree(hMemoryData);
    ResetProgramState();
    Check(GlobalBlocksAlive() == 0);
    return 0;
}
