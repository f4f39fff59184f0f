// The effect dialog procedures. Their buttons carry the ids the dialog manager sends for Enter
// (1, or the default button's) and Escape (2), which gives the keys their meaning here: in Amplify
// they check a radio button, in Echo they do nothing, in Filter Enter cancels and Escape does nothing.
#include "edit/effect_dialogs.h"

#include "edit/dialog_numbers.h"
#include "edit/effects.h"
#include "include/brelm31.h"
#include "platform/controls.h"
#include "platform/window.h"

#include <cstdio>

namespace {
short ReadNumber(HWND dialog, int id, int limit)
{
    char text[8] = {};
    GetDlgItemText(dialog, id, text, limit + 1);
    return ParseDialogNumber(text);
}

void LimitText(HWND dialog, int id, int limit) { SendDlgItemMessage(dialog, id, EM_LIMITTEXT, WPARAM(limit), 0); }
}  // namespace

BOOL AMPLIFYDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_INITDIALOG) {
        CheckRadioButton(dialog, ID_AMPLIFY_INCREASE, ID_AMPLIFY_DECREASE, ID_AMPLIFY_INCREASE);
        LimitText(dialog, ID_AMPLIFY_PERCENT, 3);
        SetDlgItemText(dialog, ID_AMPLIFY_PERCENT, "25");
        bIncrease = 1;
        return TRUE;
    }
    if (message != WM_COMMAND)
        return FALSE;
    switch (int(wParam)) {
    case ID_AMPLIFY_INCREASE:
    case ID_AMPLIFY_DECREASE:
        bIncrease = int(wParam) == ID_AMPLIFY_INCREASE;
        CheckRadioButton(dialog, ID_AMPLIFY_INCREASE, ID_AMPLIFY_DECREASE, int(wParam));
        return TRUE;
    case ID_AMPLIFY_OK:
        fVolume = AmplifyFactor(ReadNumber(dialog, ID_AMPLIFY_PERCENT, 3), bIncrease);
        EndDialog(dialog, 1);
        return TRUE;
    case ID_AMPLIFY_CANCEL: EndDialog(dialog, 0); return TRUE;
    default: return FALSE;
    }
}

BOOL ECHODLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_INITDIALOG) {
        LimitText(dialog, ID_ECHO_LENGTH, 4);
        LimitText(dialog, ID_ECHO_COUNT, 1);
        LimitText(dialog, ID_ECHO_VOLUME, 3);
        SetDlgItemText(dialog, ID_ECHO_LENGTH, "250");
        SetDlgItemText(dialog, ID_ECHO_COUNT, "2");
        SetDlgItemText(dialog, ID_ECHO_VOLUME, "40");
        return TRUE;
    }
    if (message != WM_COMMAND)
        return FALSE;
    switch (int(wParam)) {
    case ID_ECHO_OK:
        iEchoLen = ReadNumber(dialog, ID_ECHO_LENGTH, 4);
        iNumEcho = ReadNumber(dialog, ID_ECHO_COUNT, 1);
        fEchoVol = EchoFactor(ReadNumber(dialog, ID_ECHO_VOLUME, 3));
        EndDialog(dialog, 1);
        return TRUE;
    case ID_ECHO_CANCEL: EndDialog(dialog, 0); return TRUE;
    default: return FALSE;
    }
}

BOOL FILTERDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    constexpr short LEVEL_MIN = 1, LEVEL_MAX = 99;
    switch (message) {
    case WM_INITDIALOG: {
        iLevel = 8;
        LimitText(dialog, ID_FILTER_LEVEL, 2);
        SetDlgItemText(dialog, ID_FILTER_LEVEL, "8");
        HWND arrows = GetDlgItem(dialog, ID_FILTER_ARROWS);
        SetScrollRange(arrows, SB_CTL, LEVEL_MIN, LEVEL_MAX, FALSE);
        SetScrollPos(arrows, SB_CTL, 8, TRUE);
        // The level box takes the focus, not "OK" (the first tab stop), so that Enter chooses
        // the default button "Cancel".
        SetFocus(GetDlgItem(dialog, ID_FILTER_LEVEL));
        return FALSE;
    }
    case WM_VSCROLL: {
        // The arrows step from the last level they set, whatever has been typed since.
        if (wParam == SB_LINEUP && iLevel < LEVEL_MAX)
            ++iLevel;
        else if (wParam == SB_LINEDOWN && iLevel > LEVEL_MIN)
            --iLevel;
        char text[8];
        std::snprintf(text, sizeof text, "%i", iLevel);
        SetDlgItemText(dialog, ID_FILTER_LEVEL, text);
        return TRUE;
    }
    case WM_COMMAND:
        if (int(wParam) == ID_FILTER_OK) {
            EndDialog(dialog, 1);
            iLevel = ReadNumber(dialog, ID_FILTER_LEVEL, 2);
            return TRUE;
        }
        if (int(wParam) == ID_FILTER_CANCEL) {
            EndDialog(dialog, 0);
            return TRUE;
        }
        return FALSE;
    default: return FALSE;
    }
}
