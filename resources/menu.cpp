// The main window's menu "KELD31", with the desktop's usual shortcuts of its items.
#include "include/ids.h"
#include "platform/resources.h"

#include <strings.h>

namespace {
// Id 0 marks the separator, so no real command may use 0.
constexpr MenuItemResource SEPARATOR{0, nullptr};

// Popups are known by their position on the bar (File is 0, Help is 5), so inserting or moving one
// shifts the positions after it. Mnemonics must differ within the bar and within each popup: Cut
// uses "t" because Copy has "C", and Fade In uses "n" because Invert has "I". Items without a
// third value get null `keys` and show no shortcut.
const MenuResource MAIN_MENU{
    "KELD31",
    {
        {"&File",
         {{CMD_OPEN, "&Open", "Ctrl+O"},
          {CMD_SAVE, "&Save", "Ctrl+S"},
          {CMD_SAVEAS, "Save &As", "Ctrl+Shift+S"},
          SEPARATOR,
          {CMD_NEW, "&New", "Ctrl+N"},
          SEPARATOR,
          {CMD_EXIT, "&Exit", "Ctrl+Q"}},
         false},
        {"&Edit",
         {{CMD_CUT, "Cu&t", "Ctrl+X"},
          {CMD_COPY, "&Copy", "Ctrl+C"},
          {CMD_PASTE, "&Paste", "Ctrl+V"},
          SEPARATOR,
          {CMD_INSERTBLOCK, "&Insert New Block..."},
          {CMD_DELETEBLOCK, "&Delete Block"},
          SEPARATOR,
          {CMD_MERGE, "&Merge"},
          SEPARATOR,
          {CMD_PLAYCLIP, "Pl&ay Clipboard"},
          {CMD_CLEARCLIP, "C&lear Clipboard"}},
         false},
        {"&Settings", {{CMD_HARDWARE, "&Hardware"}, {CMD_DATAFILE, "&Data File"}}, false},
        {"Effe&cts...",
         {{CMD_INVERT, "&Invert"},
          {CMD_ECHO, "&Echo"},
          {CMD_AMPLIFY, "&Amplify"},
          {CMD_FILTER, "&Filter"},
          {CMD_FADEIN, "Fade I&n"},
          {CMD_FADEOUT, "Fade &Out"}},
         false},
        {"C&ompression",
         {{CMD_PACK4, "&4-Bit ADPCM"}, {CMD_UNPACK, "&8-Bit Uncompressed"}, {CMD_SILENCEPACK, "&Silence Packing"}},
         false},
        {"&Help", {{CMD_HELP, "&Help", "F1"}, {CMD_ABOUT, "&About..."}}, true},
    },
};
}  // namespace

const MenuResource* FindMenuResource(const char* name)
{
    // `&&` binds tighter than `?:`, so a null name gives nullptr before strcasecmp can see it;
    // "keld31" matches too.
    return name && ::strcasecmp(name, MAIN_MENU.name) == 0 ? &MAIN_MENU : nullptr;
}
