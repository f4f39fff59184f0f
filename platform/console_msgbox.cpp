// The console message box: the text alone on its own line on standard error.
#include "platform/msgbox.h"
#include "platform/msgbox_seam.h"

#include <cstdio>

int MessageBox(HWND, const char* text, const char* caption, UINT type)
{
    RecordMessageBox(text, caption, type);
    std::fprintf(stderr, "%s\n", text ? text : "");
    std::fflush(stderr);
    int answer = 0;
    return TakeQueuedAnswer(&answer) ? answer : MessageBoxDefaultAnswer(type);
}

void MessageBeep(UINT) { CountBeep(); }
