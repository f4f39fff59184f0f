// Hardware (31) and Data File (32) of the Settings menu, and Help (51).
#include "platform/help.h"
#include "shell/commands.h"
#include "shell/menu_commands.h"
#include "shell/shell.h"
#include "view/settings_dialog.h"
#include "voice/data_settings_dialog.h"
#include "voice/image.h"

void Hardware(HWND hwnd, LPARAM)
{
    SendMessage(hwnd, WM_COMMAND, CMD_STOP, 0);
    bCancel = 0;
    if (DialogBox(hInst, SETTINGS_DIALOG, hwnd, HARDSETTINGSDLGPROC) == 0)
        bCancel = 1;
}

void DataFile(HWND hwnd, LPARAM)
{
    SendMessage(hwnd, WM_COMMAND, CMD_STOP, 0);
    if (bDataFileLoaded)
        SetDataPointer(wCurrentBlock);
    DialogBox(hInst, DATA_SETTINGS_DIALOG, hwnd, DATASETTINGSDLGPROC);
    // The block header changed in place; the window shows no figure of it until the next repaint.
    if (bDataSettingsChanged && bDataFileLoaded) {
        bDataSaved = 0;
        EnableMenuItem(hMenu, CMD_SAVE, MF_ENABLED);
        DrawMenuBar(hwnd);
    }
}

void Help(HWND hwnd, LPARAM) { WinHelp(hwnd, HELP_FILE, HELP_INDEX, 0); }
