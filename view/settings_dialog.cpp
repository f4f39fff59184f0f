// The Sound Device Settings dialog procedure: both device lists with "<none>" first, and the
// driver version of the device chosen in each.
#include "view/settings_dialog.h"

#include "audio/device_choice.h"
#include "include/ids.h"
#include "platform/controls.h"

#include <cstdio>
#include <cstring>

namespace {
constexpr const char* NO_VERSION = "    ";

// The high byte is the major number and the low byte the minor one: 0x030A shows as "3.10".
void ShowVersion(HWND dialog, int id, WORD version)
{
    char text[8];  // "255.255" at most
    std::snprintf(text, sizeof text, "%u.%u", unsigned(version >> 8), unsigned(version & 0xFF));
    SetDlgItemText(dialog, id, text);
}

// The records are scratch: a device gone since the count leaves an empty one, not the last.
WORD InputVersion(WORD id)
{
    std::memset(&waveincaps, 0, sizeof waveincaps);
    waveInGetDevCaps(id, &waveincaps, sizeof waveincaps);
    return waveincaps.vDriverVersion;
}

WORD OutputVersion(WORD id)
{
    std::memset(&waveoutcaps, 0, sizeof waveoutcaps);
    waveOutGetDevCaps(id, &waveoutcaps, sizeof waveoutcaps);
    return waveoutcaps.vDriverVersion;
}

void ShowInput(HWND dialog, WORD id)
{
    if (id < wNumIn)
        ShowVersion(dialog, ID_DEVICE_IN_VERSION, InputVersion(id));
    else
        SetDlgItemText(dialog, ID_DEVICE_IN_VERSION, NO_VERSION);
}

void ShowOutput(HWND dialog, WORD id)
{
    if (id < wNumOut)
        ShowVersion(dialog, ID_DEVICE_OUT_VERSION, OutputVersion(id));
    else
        SetDlgItemText(dialog, ID_DEVICE_OUT_VERSION, NO_VERSION);
}

// The device of the list's entry: entry 0 ("<none>") and no entry wrap to large ids.
WORD Chosen(HWND dialog, int list) { return WORD(SendDlgItemMessage(dialog, list, CB_GETCURSEL, 0, 0) - 1); }

void Fill(HWND dialog)
{
    // Added before the devices, because Chosen takes one off the entry's position to get the
    // device id.
    SendDlgItemMessage(dialog, ID_DEVICE_OUTPUTS, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("<none>"));
    SendDlgItemMessage(dialog, ID_DEVICE_INPUTS, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("<none>"));
    wNumIn = WORD(waveInGetNumDevs());
    wNumOut = WORD(waveOutGetNumDevs());
    for (WORD i = 0; i < wNumIn; ++i) {
        // Called for its side effect: it fills waveincaps, whose szPname the next statement adds.
        // The version it returns is not needed here.
        InputVersion(i);
        SendDlgItemMessage(dialog, ID_DEVICE_INPUTS, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(waveincaps.szPname));
    }
    for (WORD i = 0; i < wNumOut; ++i) {
        OutputVersion(i);
        SendDlgItemMessage(dialog, ID_DEVICE_OUTPUTS, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(waveoutcaps.szPname));
    }
    SendDlgItemMessage(dialog, ID_DEVICE_INPUTS, CB_SETCURSEL, idwavein < wNumIn ? idwavein + 1 : 0, 0);
    ShowInput(dialog, idwavein);
    SendDlgItemMessage(dialog, ID_DEVICE_OUTPUTS, CB_SETCURSEL, idwaveout < wNumOut ? idwaveout + 1 : 0, 0);
    ShowOutput(dialog, idwaveout);
}
}  // namespace

BOOL HARDSETTINGSDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_INITDIALOG) {
        Fill(dialog);
        return TRUE;
    }
    if (message != WM_COMMAND)
        return FALSE;
    // The whole of wParam is compared with the control ids and the notification code is not looked
    // at, so any notification from a list refreshes its version.
    switch (int(wParam)) {
    case ID_DEVICE_INPUTS: ShowInput(dialog, Chosen(dialog, ID_DEVICE_INPUTS)); return TRUE;
    case ID_DEVICE_OUTPUTS: ShowOutput(dialog, Chosen(dialog, ID_DEVICE_OUTPUTS)); return TRUE;
    case ID_DEVICE_OK:
        idwavein = Chosen(dialog, ID_DEVICE_INPUTS);
        if (idwavein > wNumIn)
            idwavein = wNumIn;
        idwaveout = Chosen(dialog, ID_DEVICE_OUTPUTS);
        if (idwaveout > wNumOut)
            idwaveout = wNumOut;
        EndDialog(dialog, 1);
        return TRUE;
    case ID_DEVICE_CANCEL: EndDialog(dialog, 0); return TRUE;
    default: return FALSE;
    }
}
