// Modal dialogs from the dialog templates, and the calls on their controls by id.
#pragma once

#include "platform/window.h"

// A dialog procedure returns TRUE when it handled the message.
using DLGPROC = BOOL (*)(HWND, UINT, WPARAM, LPARAM);

// Runs the dialog template `name` modally over `owner`: WM_INITDIALOG first, then every control
// notification as WM_COMMAND, until EndDialog. Enter sends the default button's id (1 when there
// is none), Escape and the close button send 2. Returns EndDialog's result, or -1 when there is
// no such template.
int DialogBox(HINSTANCE instance, const char* name, HWND owner, DLGPROC proc);
void EndDialog(HWND dialog, int result);
// Dialog units: the low word is four horizontal units in pixels (the mean letter width of the
// dialog font), the high word eight vertical units (its height).
LONG GetDialogBaseUnits();

HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND control);
BOOL SetDlgItemText(HWND dialog, int id, const char* text);
int GetDlgItemText(HWND dialog, int id, char* buffer, int max);
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
// Checks `check` and unchecks the other buttons of first..last.
BOOL CheckRadioButton(HWND dialog, int first, int last, int check);
UINT IsDlgButtonChecked(HWND dialog, int id);
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
