// Command dispatch of the main window: each command id with its guard and routine.
#pragma once

#include "platform/wintypes.h"

inline constexpr WPARAM CMD_PLAY = 1, CMD_STOP = 2, CMD_RECORD = 3, CMD_PAUSE = 4, CMD_START = 7;
inline constexpr WPARAM CMD_OPEN = 12, CMD_SAVE = 13, CMD_SAVEAS = 14, CMD_EXIT = 15, CMD_NEW = 16;
inline constexpr WPARAM CMD_CUT = 21, CMD_COPY = 22, CMD_PASTE = 23, CMD_MERGE = 24, CMD_PLAYCLIP = 25,
                        CMD_CLEARCLIP = 26, CMD_INSERTBLOCK = 27, CMD_DELETEBLOCK = 28;
inline constexpr WPARAM CMD_HARDWARE = 31, CMD_DATAFILE = 32;
inline constexpr WPARAM CMD_HELP = 51, CMD_ABOUT = 52;
inline constexpr UINT MENU_POS_FILE = 0, MENU_POS_EDIT = 1, MENU_POS_SETTINGS = 2, MENU_POS_EFFECTS = 3,
                      MENU_POS_COMPRESSION = 4, MENU_POS_HELP = 5;

// The WM_COMMAND branch of the window procedure.
void DoCommand(HWND hwnd, WPARAM id, LPARAM lParam);

// Tests: called with every command id the window receives, before it is routed.
using CommandObserver = void (*)(WPARAM id);
void ObserveCommands(CommandObserver observer);
