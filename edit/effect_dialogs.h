// The dialogs that set the effects' parameters before Amplify, Echo and Filter run.
#pragma once

#include "platform/dialog.h"

inline constexpr const char* AMPLIFY_DIALOG = "AMPLIFY";
inline constexpr const char* ECHO_DIALOG = "ECHO";
inline constexpr const char* FILTER_DIALOG = "FILTER";

// Each ends with 1 after OK, having set its parameters, and with 0 after Cancel.
BOOL AMPLIFYDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);  // fVolume, bIncrease
BOOL ECHODLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);     // iEchoLen, iNumEcho, fEchoVol
BOOL FILTERDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);   // iLevel
