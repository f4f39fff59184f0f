// New: the document reset with its save question.
#include "platform/memory.h"
#include "platform/msgbox.h"
#include "shell/commands.h"
#include "shell/shell.h"
#include "voice/image.h"

#include <cstdio>
#include <string>

// Asks about unsaved changes, then empties the document, greys the menu items that need one and
// restores the default sound format. Nothing is freed or reset until the question is settled.
// bCancel carries the outcome: Record gives up when it is set.
void New()
{
    bCancel = 0;
    if (!bDataSaved && bDataFileLoaded) {
        std::string text = std::string("File ") + szLastFile + " not saved. Save now?";
        int answer = MessageBox(hWnd, text.c_str(), QUESTION_CAPTION, MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDCANCEL) {
            bCancel = 1;
            return;
        }
        if (answer == IDYES) {
            SendMessage(hWnd, WM_COMMAND, CMD_SAVE, 0);
            // The save command can set bCancel too; the document then stays loaded.
            if (bCancel)
                return;
        }
    }
    if (bDataFileLoaded) {
        // GlobalFree returns null on success, which clears the handle as well.
        hMemoryData = GlobalFree(hMemoryData);
        bDataFileLoaded = 0;
        bDataSaved = 1;
    }
    for (WPARAM id : {CMD_CUT, CMD_COPY, CMD_PASTE})
        EnableMenuItem(hMenu, UINT(id), MF_GRAYED);
    EnableMenuItem(hMenu, CMD_INSERTBLOCK, MF_ENABLED);
    EnableMenuItem(hMenu, CMD_DELETEBLOCK, MF_ENABLED);
    for (WPARAM id : {CMD_MERGE, CMD_SAVE, CMD_SAVEAS})
        EnableMenuItem(hMenu, UINT(id), MF_GRAYED);
    // The clip outlives the document, so its two items are left alone while bClipFull is set.
    if (!bClipFull) {
        EnableMenuItem(hMenu, CMD_PLAYCLIP, MF_GRAYED);
        EnableMenuItem(hMenu, CMD_CLEARCLIP, MF_GRAYED);
    }
    EnableMenuItem(hMenu, MENU_POS_EFFECTS, MF_BYPOSITION | MF_GRAYED);
    EnableMenuItem(hMenu, MENU_POS_COMPRESSION, MF_BYPOSITION | MF_GRAYED);
    DrawMenuBar(hWnd);

    SetEmptyDocumentValues();
    bSelected = 0;
    bBlockOpen = 0;
    pcmwaveformat.wf.wFormatTag = WAVE_FORMAT_PCM;
    pcmwaveformat.wf.nChannels = 1;
    pcmwaveformat.wf.nSamplesPerSec = 11025;
    // 11025 samples a second times the block align of 1 byte.
    pcmwaveformat.wf.nAvgBytesPerSec = 11025;
    pcmwaveformat.wf.nBlockAlign = 1;
    pcmwaveformat.wBitsPerSample = 8;
}
