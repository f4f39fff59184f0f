// The command table and the file commands that the window has: Stop's guard, Save, Save As,
// Exit and New.
#include "shell/commands.h"
#include "platform/controls.h"
#include "shell/menu_commands.h"
#include "shell/shell.h"
#include "voice/image.h"
#include "voice/save.h"

#include <cstring>

namespace {
CommandObserver observer = nullptr;

void Stop(HWND, LPARAM)
{
    if (!(bPlay || bRecord || bClipPlay))
        return;
    // Playback and recording are stopped here once the audio routines are part of the window.
}

void Save(HWND hwnd, LPARAM)
{
    SendMessage(hwnd, WM_COMMAND, CMD_STOP, 0);
    if (bDataSaved || !bDataFileLoaded)
        return;
    // A case-sensitive file system: only the very same name is the file in memory.
    if (std::strcmp(szLastFile, szFileName) != 0) {
        SendMessage(hwnd, WM_COMMAND, CMD_SAVEAS, 0);
        return;
    }
    SetDataPointer(0);
    if (WriteVoiceData()) {
        EnableMenuItem(hMenu, CMD_SAVE, MF_GRAYED);
        DrawMenuBar(hwnd);
    } else {
        bCancel = 1;
    }
}

void SaveAs(HWND hwnd, LPARAM)
{
    SendMessage(hwnd, WM_COMMAND, CMD_STOP, 0);
    if (!bDataFileLoaded)
        return;
    bOpen = 0;
    bCancel = 0;
    // Until the file dialog is there no name can be chosen, which is the dialog's Cancel: the
    // image stays, and a New that asked to save stops.
    bCancel = 1;
}

void Exit(HWND hwnd, LPARAM)
{
    bCancel = 0;
    std::strcpy(szLastFile, szFileName);
    New();
    if (!bCancel)
        SendMessage(hwnd, WM_CLOSE, 0, 0);
}

void NewCommand(HWND hwnd, LPARAM)
{
    SendMessage(hwnd, WM_COMMAND, CMD_STOP, 0);
    std::strcpy(szLastFile, szFileName);
    New();
    if (!bCancel) {
        ShowWindow(hwndscroll, SW_HIDE);
        InvalidateRect(hwnd, nullptr, TRUE);
    }
}

// The value edits report their focus: what is typed there is written back into the block later.
void EditField(HWND, LPARAM lParam)
{
    if (HIWORD(lParam) != EN_SETFOCUS)
        return;
    bBlockDataChanged = 1;
    bDataSaved = 0;
}

void BigEditField(HWND hwnd, LPARAM lParam)
{
    SetDataPointer(wCurrentBlock);
    EditField(hwnd, lParam);
}

struct Command {
    WPARAM id;
    void (*run)(HWND, LPARAM);
};

// Ids not listed do nothing.
const Command COMMANDS[] = {
    {CMD_STOP, Stop},
    {ID_EDIT, EditField},
    {ID_BIGEDIT, BigEditField},
    {CMD_SAVE, Save},
    {CMD_SAVEAS, SaveAs},
    {CMD_EXIT, Exit},
    {CMD_NEW, NewCommand},
    {CMD_INSERTBLOCK, InsertNewBlock},
    {CMD_DELETEBLOCK, DeleteBlock},
    {CMD_HARDWARE, Hardware},
    {CMD_DATAFILE, DataFile},
    {CMD_HELP, Help},
};
}  // namespace

void DoCommand(HWND hwnd, WPARAM id, LPARAM lParam)
{
    hMenu = GetMenu(hwnd);
    if (observer)
        observer(id);
    for (const Command& command : COMMANDS)
        if (command.id == id) {
            command.run(hwnd, lParam);
            return;
        }
}

void ObserveCommands(CommandObserver o) { observer = o; }
