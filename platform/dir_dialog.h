// The file dialog's listing services on dialog controls: DlgDirList fills a list box and a label
// from an entry, DlgDirSelect reads the chosen line back.
#pragma once

#include "platform/dialog.h"

// Listing attributes: subdirectories, and the root and home directory where drives once were.
inline constexpr UINT DDL_DIRECTORY = 0x0010;
inline constexpr UINT DDL_DRIVES = 0x4000;

// Splits `entry` at its last '/' into a directory and a pattern, changes into the directory,
// lists the matching files (and, by `attr`, the subdirectories, the root and the home
// directory) in list `listId`, writes the current directory into label `staticId` and leaves
// the pattern in `entry`. An entry without wildcards must name a directory; it is then entered
// and listed with "*". Returns 0, changing nothing, when the directory cannot be entered or the
// entry names no directory. Either id may be 0.
int DlgDirList(HWND dialog, char* entry, int listId, int staticId, UINT attr);
// Copies the selected line's name into `buffer` (of `max` bytes): a file as it is stored, a
// directory followed by '/'. Returns nonzero for a directory. An empty buffer when nothing is
// selected or the name does not fit.
BOOL DlgDirSelect(HWND dialog, char* buffer, int max, int listId);
