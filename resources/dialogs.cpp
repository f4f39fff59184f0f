// The dialog templates: controls with their ids, texts, styles, positions and sizes in dialog units.
#include "include/ids.h"
#include "platform/resources.h"

#include <strings.h>

namespace {
using K = DialogItemKind;

// Every control is a visible child of its dialog.
constexpr DWORD CHILD = WS_CHILD | WS_VISIBLE;
// SS_LEFT is 0, so this equals CHILD; naming it states the alignment. There is no WS_TABSTOP, as a
// static text takes no input.
constexpr DWORD TEXT = CHILD | SS_LEFT;
constexpr DWORD RIGHT_TEXT = CHILD | SS_RIGHT;
constexpr DWORD CENTRED_TEXT = CHILD | SS_CENTER;
// BS_PUSHBUTTON is 0, so the value is 0x50010000; DEF_BUTTON differs from it only in the lowest
// bit.
constexpr DWORD BUTTON = CHILD | WS_TABSTOP | BS_PUSHBUTTON;
constexpr DWORD DEF_BUTTON = CHILD | WS_TABSTOP | BS_DEFPUSHBUTTON;
// BS_RADIOBUTTON, unlike BS_AUTORADIOBUTTON, does not move the check mark on a click, so the
// procedure must clear the old choice as well as set the new one.
constexpr DWORD RADIO = CHILD | WS_TABSTOP | BS_RADIOBUTTON;  // checked by the dialog procedure only
// BS_GROUPBOX is the button type 7, not a set of flags, so no other BS_ type may be added to it.
// Without WS_TABSTOP the keyboard passes the box by.
constexpr DWORD GROUP = CHILD | BS_GROUPBOX;
constexpr DWORD EDIT = CHILD | WS_BORDER | WS_TABSTOP | ES_LEFT;
// Used for the short number fields of AMPLIFY and ECHO, which have their unit ("%", "ms") just to
// the right, so the digits end next to it.
constexpr DWORD RIGHT_EDIT = CHILD | WS_BORDER | WS_TABSTOP | ES_RIGHT;
// Without CBS_SORT the entries keep the order in which they are added, so a selected index can
// stand for a position in the caller's own list.
constexpr DWORD DROP_DOWN_LIST = CHILD | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;  // not sorted
// Carries no style bits of its own: DialogItemKind::Frame alone makes the control an outline.
constexpr DWORD FRAME = CHILD;

// Adds WS_SYSMENU, and with it the Close command, so the procedures of these dialogs must be ready
// for a close that comes from no button.
constexpr DWORD WITH_SYSTEM_MENU = WS_POPUP | WS_CAPTION | WS_SYSMENU;
// For ABOUTBOX, OPENFILE and SETTINGSBOX, which have no system menu and are left through their own
// buttons.
constexpr DWORD WITHOUT_SYSTEM_MENU = WS_POPUP | WS_CAPTION;

// Each entry gives name, caption, x, y, cx, cy, items and style. The order of the items is also
// the tab order: ECHO lists its three edits before their labels, so Tab goes through length, count
// and volume, then OK and Cancel. Kind and style must agree, as DefPushButton with DEF_BUTTON.
// Items with ID_NONE share one id, so a text that changes at run time needs an id of its own. An
// Icon item's text is a resource name, not a caption. In SETTINGSBOX the frames enclose the
// drop-down lists: 12 + 161 = 173 lies beyond 15 + 155 = 170.
const DialogResource DIALOGS[] = {
    {"ABOUTBOX",
     "About Tavro",
     96,
     35,
     140,
     104,
     {
         {K::Static, ID_ABOUT_TITLE, "Multimedia Tavro, Version 3.1", CENTRED_TEXT, 2, 6, 137, 9},
         {K::Static, ID_ABOUT_SUBTITLE, "Digital Recorder/Player/Editor for Multimedia Windows", CENTRED_TEXT, 18, 21,
          101, 18},
         {K::Icon, ID_ABOUT_ICON, "KELD31", CHILD | SS_ICON, 62, 65, 17, 16},
         {K::PushButton, ID_ABOUT_OK, "OK", BUTTON, 54, 86, 32, 12},
     },
     WITHOUT_SYSTEM_MENU},

    {"AMPLIFY",
     "Amplify Sound",
     77,
     37,
     113,
     67,
     {
         {K::RadioButton, ID_AMPLIFY_INCREASE, "Increase", RADIO, 10, 12, 43, 12},
         {K::RadioButton, ID_AMPLIFY_DECREASE, "Decrease", RADIO, 10, 26, 43, 12},
         {K::GroupBox, ID_AMPLIFY_VOLUME_GROUP, "Volume:", GROUP, 4, 1, 55, 40},
         {K::Edit, ID_AMPLIFY_PERCENT, "25", RIGHT_EDIT, 70, 20, 20, 12},
         {K::Static, ID_AMPLIFY_PERCENT_SIGN, "%", TEXT, 93, 22, 11, 11},
         {K::PushButton, ID_AMPLIFY_OK, "OK", BUTTON, 10, 48, 32, 12},
         {K::PushButton, ID_AMPLIFY_CANCEL, "Cancel", BUTTON, 68, 48, 40, 12},
     },
     WITH_SYSTEM_MENU},

    {"ECHO",
     "Echo",
     82,
     37,
     108,
     98,
     {
         {K::Edit, ID_ECHO_LENGTH, "250", RIGHT_EDIT, 68, 6, 25, 12},
         {K::Edit, ID_ECHO_COUNT, "2", RIGHT_EDIT, 82, 29, 11, 12},
         {K::Edit, ID_ECHO_VOLUME, "40", RIGHT_EDIT, 69, 51, 25, 12},
         {K::Static, ID_ECHO_LENGTH_LABEL, "Echo Length:", TEXT, 12, 8, 44, 10},
         {K::Static, ID_ECHO_COUNT_LABEL, "Number of Echoes:", TEXT, 12, 31, 68, 10},
         {K::Static, ID_ECHO_VOLUME_LABEL, "Echo Volume:", TEXT, 12, 54, 49, 12},
         {K::Static, ID_ECHO_MS_SIGN, "ms", TEXT, 95, 8, 12, 12},
         {K::Static, ID_ECHO_PERCENT_SIGN, "%", TEXT, 96, 53, 8, 11},
         {K::PushButton, ID_ECHO_OK, "OK", BUTTON, 7, 77, 32, 12},
         {K::PushButton, ID_ECHO_CANCEL, "Cancel", BUTTON, 54, 77, 40, 12},
     },
     WITH_SYSTEM_MENU},

    {"FILTER",
     "Filter Sound",
     79,
     35,
     100,
     48,
     {
         {K::ScrollBar, ID_FILTER_ARROWS, "", CHILD | SBS_VERT, 86, 5, 9, 16},
         {K::Static, ID_FILTER_LEVEL_LABEL, "Filter Level:", TEXT, 4, 9, 39, 10},
         {K::PushButton, ID_FILTER_OK, "OK", BUTTON, 7, 31, 32, 12},
         {K::DefPushButton, ID_FILTER_CANCEL, "Cancel", DEF_BUTTON, 54, 31, 40, 12},
         {K::Edit, ID_FILTER_LEVEL, "8", EDIT, 64, 7, 18, 12},
     },
     WITH_SYSTEM_MENU},

    {"DATASETTINGS",
     "File Data",
     10,
     16,
     161,
     102,
     {
         {K::PushButton, ID_DATA_OK, "Ok", BUTTON, 23, 8, 33, 13},
         {K::PushButton, ID_DATA_CANCEL, "Cancel", BUTTON, 89, 8, 40, 13},
         {K::Static, ID_DATA_RATE_LABEL, "Sampling Rate", RIGHT_TEXT, 18, 33, 66, 12},
         {K::Edit, ID_DATA_RATE, "0", EDIT, 90, 31, 36, 12},
         {K::Static, ID_DATA_PACKING_LABEL, "Packing Format", RIGHT_TEXT, 0, 51, 51, 12},
         {K::ComboBox, ID_DATA_PACKING, "", DROP_DOWN_LIST, 60, 49, 98, 50},
         {K::Static, ID_NONE, "File Length", TEXT, 42, 73, 38, 8},
         {K::Static, ID_DATA_LENGTH, "0", TEXT, 88, 73, 41, 8},
         {K::Static, ID_DATA_BLOCK_LABEL, "Current Block", TEXT, 4, 87, 47, 9},
         {K::Static, ID_DATA_BLOCK, "0", TEXT, 56, 87, 33, 8},
         {K::Static, ID_NONE, "of", TEXT, 95, 87, 9, 8},
         {K::Static, ID_DATA_BLOCKS, "0", TEXT, 106, 87, 34, 8},
     },
     WITH_SYSTEM_MENU},

    {"INSERTBLOCK",
     "Insert Block",
     32,
     18,
     128,
     58,
     {
         {K::Static, ID_NONE, "Block Type", TEXT, 3, 16, 40, 8},
         {K::ComboBox, ID_INSERT_TYPE, "", DROP_DOWN_LIST, 52, 15, 72, 42},
         {K::DefPushButton, ID_INSERT_OK, "Ok", DEF_BUTTON, 19, 38, 31, 14},
         {K::PushButton, ID_INSERT_CANCEL, "Cancel", BUTTON, 77, 38, 35, 14},
     },
     WITH_SYSTEM_MENU},

    {"OPENFILE",
     "Open/Save Voice File",
     10,
     10,
     203,
     142,
     {
         {K::Static, ID_FILE_NAME_LABEL, "Open File Name:", TEXT, 2, 4, 76, 10},
         {K::Edit, ID_FILE_ENTRY, "", EDIT | ES_AUTOHSCROLL, 2, 18, 144, 12},
         {K::Static, ID_NONE, "Files in", TEXT, 2, 40, 38, 10},
         {K::Static, ID_FILE_DIRECTORY, "", TEXT | SS_NOPREFIX | SS_PATHELLIPSIS, 44, 40, 98, 12},
         {K::ListBox, ID_FILE_LIST, "", CHILD | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY, 2, 54, 71, 84},
         {K::DefPushButton, ID_FILE_OK, "OK", DEF_BUTTON, 158, 16, 35, 14},
         {K::PushButton, ID_FILE_CANCEL, "Cancel", BUTTON, 157, 39, 35, 14},
         {K::GroupBox, ID_FILE_TYPE_GROUP, "File Type", GROUP, 99, 62, 47, 73},
         {K::RadioButton, ID_FILE_VOC, ".VOC", RADIO, 106, 75, 25, 12},
         {K::RadioButton, ID_FILE_WAV, ".WAV", RADIO, 105, 94, 32, 12},
         {K::RadioButton, ID_FILE_SND, ".SND", RADIO, 105, 113, 32, 10},
     },
     WITHOUT_SYSTEM_MENU},

    {"SETTINGSBOX",
     "Sound Device Settings",
     10,
     35,
     179,
     136,
     {
         {K::PushButton, ID_DEVICE_OK, "OK", BUTTON, 14, 118, 32, 12},
         {K::PushButton, ID_DEVICE_CANCEL, "Cancel", BUTTON, 117, 119, 40, 12},
         {K::ComboBox, ID_DEVICE_INPUTS, "", DROP_DOWN_LIST, 15, 18, 155, 33},
         {K::ComboBox, ID_DEVICE_OUTPUTS, "", DROP_DOWN_LIST, 16, 75, 154, 31},
         {K::Static, ID_NONE, "Input Device:", TEXT, 18, 4, 58, 8},
         {K::Static, ID_NONE, "Output Device:", TEXT, 19, 61, 51, 8},
         {K::Frame, ID_NONE, "", FRAME, 12, 4, 161, 49},
         {K::Frame, ID_NONE, "", FRAME, 12, 58, 161, 53},
         {K::Static, ID_NONE, "Driver Version:", TEXT, 18, 35, 59, 8},
         {K::Static, ID_NONE, "Driver Version:", TEXT, 20, 93, 49, 8},
         {K::Static, ID_DEVICE_IN_VERSION, "0.0", TEXT, 79, 35, 16, 8},
         {K::Static, ID_DEVICE_OUT_VERSION, "0.0", TEXT, 80, 93, 16, 8},
     },
     WITHOUT_SYSTEM_MENU},
};
}  // namespace

// Returns a pointer into the table, which the caller must neither change nor free. The table holds
// vectors and is therefore built during start-up, so do not call this from the initialiser of a
// global object in another file.
const DialogResource* FindDialogResource(const char* name)
{
    // strcasecmp must not be given null, so a null name is answered here like an unknown one.
    if (!name)
        return nullptr;
    // Goes through the table in order and takes the first match: "echo" passes ABOUTBOX and
    // AMPLIFY and stops at the third entry. A second dialog whose name differs only in case would
    // never be found.
    for (const DialogResource& d : DIALOGS)
        if (::strcasecmp(name, d.name) == 0)
            return &d;
    return nullptr;
}
