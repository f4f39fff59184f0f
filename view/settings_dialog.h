// The Sound Device Settings dialog: which input device records and which output device plays.
#pragma once

#include "platform/dialog.h"

inline constexpr const char* SETTINGS_DIALOG = "SettingsBox";

// "OK" stores the chosen ids in idwavein and idwaveout and ends with 1; "Cancel" ends with 0.
BOOL HARDSETTINGSDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
