// The dialog templates: controls with their ids, texts, styles, positions and sizes in dialog units.
#include "platform/resources.h"

#include <strings.h>

namespace {
using K = DialogItemKind;

// Every control is a visible child of its dialog.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kText = kChild | SS_LEFT;
constexpr DWORD kRightText = kChild | SS_RIGHT;
constexpr DWORD kCentredText = kChild | SS_CENTER;
constexpr DWORD kButton = kChild | WS_TABSTOP | BS_PUSHBUTTON;
constexpr DWORD kDefButton = kChild | WS_TABSTOP | BS_DEFPUSHBUTTON;
constexpr DWORD kRadio = kChild | WS_TABSTOP | BS_RADIOBUTTON;  // checked by the dialog procedure only
constexpr DWORD kGroup = kChild | BS_GROUPBOX;
constexpr DWORD kEdit = kChild | WS_BORDER | WS_TABSTOP | ES_LEFT;
constexpr DWORD kRightEdit = kChild | WS_BORDER | WS_TABSTOP | ES_RIGHT;
constexpr DWORD kDropDownList = kChild | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;  // not sorted
constexpr DWORD kFrame = kChild;

constexpr DWORD kWithSystemMenu = WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kWithoutSystemMenu = WS_POPUP | WS_CAPTION;

const DialogResource kDialogs[] = {
    {"ABOUTBOX", "About Tavro", 96, 35, 140, 104,
     {
         {K::Static, 101, "Multimedia Tavro, Version 3.1", kCentredText, 2, 6, 137, 9},
         {K::Static, 102, "Digital Recorder/Player/Editor for Multimedia Windows", kCentredText, 18, 21, 101, 18},
         {K::Icon, 104, "KELD31", kChild | SS_ICON, 62, 65, 17, 16},
         {K::PushButton, 1, "OK", kButton, 54, 86, 32, 12},
     },
     kWithoutSystemMenu},

    {"AMPLIFY", "Amplify Sound", 77, 37, 113, 67,
     {
         {K::RadioButton, 1, "Increase", kRadio, 10, 12, 43, 12},
         {K::RadioButton, 2, "Decrease", kRadio, 10, 26, 43, 12},
         {K::GroupBox, 103, "Volume:", kGroup, 4, 1, 55, 40},
         {K::Edit, 3, "25", kRightEdit, 70, 20, 20, 12},
         {K::Static, 104, "%", kText, 93, 22, 11, 11},
         {K::PushButton, 4, "OK", kButton, 10, 48, 32, 12},
         {K::PushButton, 5, "Cancel", kButton, 68, 48, 40, 12},
     },
     kWithSystemMenu},

    {"ECHO", "Echo", 82, 37, 108, 98,
     {
         {K::Edit, 1, "250", kRightEdit, 68, 6, 25, 12},
         {K::Edit, 2, "2", kRightEdit, 82, 29, 11, 12},
         {K::Edit, 3, "40", kRightEdit, 69, 51, 25, 12},
         {K::Static, 104, "Echo Length:", kText, 12, 8, 44, 10},
         {K::Static, 105, "Number of Echoes:", kText, 12, 31, 68, 10},
         {K::Static, 106, "Echo Volume:", kText, 12, 54, 49, 12},
         {K::Static, 107, "ms", kText, 95, 8, 12, 12},
         {K::Static, 108, "%", kText, 96, 53, 8, 11},
         {K::PushButton, 4, "OK", kButton, 7, 77, 32, 12},
         {K::PushButton, 5, "Cancel", kButton, 54, 77, 40, 12},
     },
     kWithSystemMenu},

    {"FILTER", "Filter Sound", 79, 35, 100, 48,
     {
         {K::ScrollBar, 2, "", kChild | SBS_VERT, 86, 5, 9, 16},
         {K::Static, 102, "Filter Level:", kText, 4, 9, 39, 10},
         {K::PushButton, 3, "OK", kButton, 7, 31, 32, 12},
         {K::DefPushButton, 4, "Cancel", kDefButton, 54, 31, 40, 12},
         {K::Edit, 1, "8", kEdit, 64, 7, 18, 12},
     },
     kWithSystemMenu},

    {"DATASETTINGS", "File Data", 10, 16, 161, 102,
     {
         {K::PushButton, 1, "Ok", kButton, 23, 8, 33, 13},
         {K::PushButton, 4, "Cancel", kButton, 89, 8, 40, 13},
         {K::Static, 101, "Sampling Rate", kRightText, 18, 33, 66, 12},
         {K::Edit, 2, "0", kEdit, 90, 31, 36, 12},
         {K::Static, 102, "Packing Format", kRightText, 0, 51, 51, 12},
         {K::ComboBox, 3, "", kDropDownList, 60, 49, 98, 50},
         {K::Static, -1, "File Length", kText, 42, 73, 38, 8},
         {K::Static, 5, "0", kText, 88, 73, 41, 8},
         {K::Static, 103, "Current Block", kText, 4, 87, 47, 9},
         {K::Static, 6, "0", kText, 56, 87, 33, 8},
         {K::Static, -1, "of", kText, 95, 87, 9, 8},
         {K::Static, 7, "0", kText, 106, 87, 34, 8},
     },
     kWithSystemMenu},

    {"INSERTBLOCK", "Insert Block", 32, 18, 128, 58,
     {
         {K::Static, -1, "Block Type", kText, 3, 16, 40, 8},
         {K::ComboBox, 3, "", kDropDownList, 52, 15, 72, 42},
         {K::DefPushButton, 1, "Ok", kDefButton, 19, 38, 31, 14},
         {K::PushButton, 2, "Cancel", kButton, 77, 38, 35, 14},
     },
     kWithSystemMenu},

    {"OPENFILE", "Open/Save Voice File", 10, 10, 203, 142,
     {
         {K::Static, -1, "Open File Name:", kText, 2, 4, 76, 10},
         {K::Edit, 16, "", kEdit | ES_AUTOHSCROLL, 2, 18, 144, 12},
         {K::Static, -1, "Files in", kText, 2, 40, 38, 10},
         {K::Static, 17, "", kText | SS_NOPREFIX | SS_PATHELLIPSIS, 44, 40, 98, 12},
         {K::ListBox, 18, "", kChild | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY, 2, 54, 71, 84},
         {K::DefPushButton, 1, "OK", kDefButton, 158, 16, 35, 14},
         {K::PushButton, 2, "Cancel", kButton, 157, 39, 35, 14},
         {K::GroupBox, 19, "File Type", kGroup, 99, 62, 47, 73},
         {K::RadioButton, 20, ".VOC", kRadio, 106, 75, 25, 12},
         {K::RadioButton, 21, ".WAV", kRadio, 105, 94, 32, 12},
         {K::RadioButton, 22, ".SND", kRadio, 105, 113, 32, 10},
     },
     kWithoutSystemMenu},

    {"SETTINGSBOX", "Sound Device Settings", 10, 35, 179, 136,
     {
         {K::PushButton, 1, "OK", kButton, 14, 118, 32, 12},
         {K::PushButton, 2, "Cancel", kButton, 117, 119, 40, 12},
         {K::ComboBox, 3, "", kDropDownList, 15, 18, 155, 33},
         {K::ComboBox, 4, "", kDropDownList, 16, 75, 154, 31},
         {K::Static, -1, "Input Device:", kText, 18, 4, 58, 8},
         {K::Static, -1, "Output Device:", kText, 19, 61, 51, 8},
         {K::Frame, -1, "", kFrame, 12, 4, 161, 49},
         {K::Frame, -1, "", kFrame, 12, 58, 161, 53},
         {K::Static, -1, "Driver Version:", kText, 18, 35, 59, 8},
         {K::Static, -1, "Driver Version:", kText, 20, 93, 49, 8},
         {K::Static, 5, "0.0", kText, 79, 35, 16, 8},
         {K::Static, 6, "0.0", kText, 80, 93, 16, 8},
     },
     kWithoutSystemMenu},
};
}  // namespace

const DialogResource* FindDialogResource(const char* name)
{
    if (!name)
        return nullptr;
    for (const DialogResource& d : kDialogs)
        if (::strcasecmp(name, d.name) == 0)
            return &d;
    return nullptr;
}
