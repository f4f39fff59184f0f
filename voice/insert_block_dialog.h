// The Insert Block dialog: the type of the block to insert.
#pragma once

#include "platform/dialog.h"

inline constexpr const char* INSERT_BLOCK_DIALOG = "INSERTBLOCK";

// "Ok" puts the chosen type into bBlockType and ends with 1; "Cancel" ends with 0.
BOOL INSERTBLOCKDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
