// The File Data dialog: the document's rate, packing format, length and current block.
#pragma once

#include "platform/dialog.h"

inline constexpr const char* DATA_SETTINGS_DIALOG = "DATASETTINGS";
inline constexpr LONG LOWEST_RATE = 3906;    // time constant 0
inline constexpr LONG HIGHEST_RATE = 22222;  // time constant 211

// Ends with 1 after "Ok" wrote the rate and packing format, 0 after "Cancel".
BOOL DATASETTINGSDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
