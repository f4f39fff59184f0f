// The command ids and every control id, written once: the menu and dialog templates, the window and
// dialog procedures and the tests take them from here.
#pragma once

#include "platform/msgbox.h"
#include "platform/wintypes.h"

// Command ids: menu items, transport buttons and the edit fields, as the window receives them.
inline constexpr WPARAM CMD_PLAY = 1, CMD_STOP = 2, CMD_RECORD = 3, CMD_PAUSE = 4, CMD_START = 7;
inline constexpr WPARAM CMD_EDIT = 9, CMD_BIGEDIT = 10;
inline constexpr WPARAM CMD_OPEN = 12, CMD_SAVE = 13, CMD_SAVEAS = 14, CMD_EXIT = 15, CMD_NEW = 16;
inline constexpr WPARAM CMD_CUT = 21, CMD_COPY = 22, CMD_PASTE = 23, CMD_MERGE = 24, CMD_PLAYCLIP = 25,
                        CMD_CLEARCLIP = 26, CMD_INSERTBLOCK = 27, CMD_DELETEBLOCK = 28;
inline constexpr WPARAM CMD_HARDWARE = 31, CMD_DATAFILE = 32;
inline constexpr WPARAM CMD_INVERT = 41, CMD_ECHO = 42, CMD_AMPLIFY = 43, CMD_FILTER = 44, CMD_FADEIN = 45,
                        CMD_FADEOUT = 46;
inline constexpr WPARAM CMD_HELP = 51, CMD_ABOUT = 52;
inline constexpr WPARAM CMD_PACK4 = 61, CMD_UNPACK = 62, CMD_SILENCEPACK = 63;
// Bar items of the menu, by position, where whole pop-ups are grayed.
inline constexpr UINT MENU_POS_FILE = 0, MENU_POS_EDIT = 1, MENU_POS_SETTINGS = 2, MENU_POS_EFFECTS = 3,
                      MENU_POS_COMPRESSION = 4, MENU_POS_HELP = 5;

// A control no procedure addresses (most labels).
inline constexpr int ID_NONE = -1;

// The main window's child controls: a button or edit field notifies the window with its command id.
inline constexpr int ID_PLAY = int(CMD_PLAY), ID_STOP = int(CMD_STOP), ID_RECORD = int(CMD_RECORD),
                     ID_PAUSE = int(CMD_PAUSE), ID_RATESCROLL = 5, ID_STATIC = 6, ID_START = int(CMD_START),
                     ID_BLOCKSCROLL = 8, ID_EDIT = int(CMD_EDIT), ID_BIGEDIT = int(CMD_BIGEDIT);

// Each dialog's controls, by template. Where a dialog's OK or Cancel carries IDOK or IDCANCEL, Enter
// and Escape choose it; elsewhere they send those ids to whichever control carries them.
// ABOUTBOX
inline constexpr int ID_ABOUT_OK = IDOK, ID_ABOUT_TITLE = 101, ID_ABOUT_SUBTITLE = 102, ID_ABOUT_ICON = 104;
// AMPLIFY
inline constexpr int ID_AMPLIFY_INCREASE = 1, ID_AMPLIFY_DECREASE = 2, ID_AMPLIFY_PERCENT = 3, ID_AMPLIFY_OK = 4,
                     ID_AMPLIFY_CANCEL = 5, ID_AMPLIFY_VOLUME_GROUP = 103, ID_AMPLIFY_PERCENT_SIGN = 104;
// ECHO
inline constexpr int ID_ECHO_LENGTH = 1, ID_ECHO_COUNT = 2, ID_ECHO_VOLUME = 3, ID_ECHO_OK = 4, ID_ECHO_CANCEL = 5,
                     ID_ECHO_LENGTH_LABEL = 104, ID_ECHO_COUNT_LABEL = 105, ID_ECHO_VOLUME_LABEL = 106,
                     ID_ECHO_MS_SIGN = 107, ID_ECHO_PERCENT_SIGN = 108;
// FILTER
inline constexpr int ID_FILTER_LEVEL = 1, ID_FILTER_ARROWS = 2, ID_FILTER_OK = 3, ID_FILTER_CANCEL = 4,
                     ID_FILTER_LEVEL_LABEL = 102;
// DATASETTINGS
inline constexpr int ID_DATA_OK = IDOK, ID_DATA_RATE = 2, ID_DATA_PACKING = 3, ID_DATA_CANCEL = 4, ID_DATA_LENGTH = 5,
                     ID_DATA_BLOCK = 6, ID_DATA_BLOCKS = 7, ID_DATA_RATE_LABEL = 101, ID_DATA_PACKING_LABEL = 102,
                     ID_DATA_BLOCK_LABEL = 103;
// INSERTBLOCK
inline constexpr int ID_INSERT_OK = IDOK, ID_INSERT_CANCEL = IDCANCEL, ID_INSERT_TYPE = 3;
// OPENFILE; its first label, "Open File Name:", is the one control without an id that the procedure
// addresses (it becomes "Save File Name:").
inline constexpr int ID_FILE_OK = IDOK, ID_FILE_CANCEL = IDCANCEL, ID_FILE_ENTRY = 16, ID_FILE_DIRECTORY = 17,
                     ID_FILE_LIST = 18, ID_FILE_TYPE_GROUP = 19, ID_FILE_VOC = 20, ID_FILE_WAV = 21, ID_FILE_SND = 22,
                     ID_FILE_NAME_LABEL = ID_NONE;
// SETTINGSBOX
inline constexpr int ID_DEVICE_OK = IDOK, ID_DEVICE_CANCEL = IDCANCEL, ID_DEVICE_INPUTS = 3, ID_DEVICE_OUTPUTS = 4,
                     ID_DEVICE_IN_VERSION = 5, ID_DEVICE_OUT_VERSION = 6;
