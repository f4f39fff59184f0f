// The Compression menu's commands (61 to 63): Stop, the codec's command, then the repaint.
#include "codec/pack4.h"
#include "codec/silence_pack.h"
#include "platform/window.h"
#include "shell/commands.h"
#include "shell/menu_commands.h"

namespace {
void RunCompression(HWND hwnd, int (*command)())
{
    SendMessage(hwnd, WM_COMMAND, CMD_STOP, 0);
    if (command())
        InvalidateRect(hwnd, nullptr, TRUE);
}
}  // namespace

void PackFourBits(HWND hwnd, LPARAM) { RunCompression(hwnd, CompressCommand4Bit); }
void UnpackToEightBits(HWND hwnd, LPARAM) { RunCompression(hwnd, CompressCommand8Bit); }
void PackSilence(HWND hwnd, LPARAM) { RunCompression(hwnd, CompressCommandSilence); }
