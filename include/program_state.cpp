// The main window handle, the program state flags and the selection, with their start values.
#include "include/brelm31.h"

// Each flag once, with its start value: the definitions and the reset are both made from it.
// clang-format off
#define PROGRAM_FLAGS(X)                                                                                  \
    X(bCancel, 0) X(bPlay, 0) X(bClipPlay, 0) X(bAbout, 0) X(bRecord, 0) X(bPaused, 0) X(bEnd, 0)        \
    X(bRest, 0) X(bFirstRest, 0) X(bRepeating, 0) X(bClipFull, 0) X(bBlockOpen, 0) X(bSelecting, 0)     \
    X(bSelected, 0) X(bInsert, 1) X(bBlockDataChanged, 0) X(bDataSettingsChanged, 0) X(bOpen, 0)        \
    X(bExists, 0) X(bIncrease, 0)
// clang-format on

#define DEFINE_FLAG(name, start) BOOL name = start;
PROGRAM_FLAGS(DEFINE_FLAG)
#undef DEFINE_FLAG

HWND hWnd = nullptr;
float fSelStart = 0.0f;
float fSelEnd = 0.0f;

void ResetProgramFlags()
{
#define RESET_FLAG(name, start) name = start;
    PROGRAM_FLAGS(RESET_FLAG)
#undef RESET_FLAG
    hWnd = nullptr;
    fSelStart = fSelEnd = 0.0f;
}
