// The program state flags, file names and main window handle, with their start values.
#include "include/brelm31.h"
#include "edit/effects.h"
#include "voice/image.h"

#include <cstring>
#include <initializer_list>

HWND hWnd = nullptr;

char szFileName[FILE_NAME_MAX];
char szFilePath[FILE_NAME_MAX];
char szLastFile[FILE_NAME_MAX];
char szFileOld[FILE_NAME_MAX];
char szFileSpec[FILE_NAME_MAX];

BOOL bCancel = 0;
BOOL bPlay = 0;
BOOL bClipPlay = 0;
BOOL bAbout = 0;
BOOL bRecord = 0;
BOOL bPaused = 0;
BOOL bEnd = 0;
BOOL bRest = 0;
BOOL bFirstRest = 0;
BOOL bRepeating = 0;
BOOL bClipFull = 0;
BOOL bBlockOpen = 0;
BOOL bSelecting = 0;
BOOL bSelected = 0;
BOOL bInsert = 1;
BOOL bBlockDataChanged = 0;
BOOL bDataSettingsChanged = 0;
BOOL bOpen = 0;
BOOL bExists = 0;
BOOL bIncrease = 0;

float fSelStart = 0.0f;
float fSelEnd = 0.0f;

void ResetProgramState()
{
    ResetDocumentState();
    ResetEffectParameters();
    hWnd = nullptr;
    for (char* name : {szFileName, szFilePath, szLastFile, szFileOld, szFileSpec})
        std::memset(name, 0, FILE_NAME_MAX);
    bCancel = bPlay = bClipPlay = bAbout = bRecord = bPaused = bEnd = 0;
    bRest = bFirstRest = bRepeating = bClipFull = bBlockOpen = bSelecting = bSelected = 0;
    bInsert = 1;
    bBlockDataChanged = bDataSettingsChanged = bOpen = bExists = bIncrease = 0;
    fSelStart = fSelEnd = 0.0f;
}
