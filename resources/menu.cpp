// The main window's menu "KELD31", with the desktop's usual shortcuts of its items.
#include "platform/resources.h"

#include <strings.h>

namespace {
constexpr MenuItemResource kSeparator{0, nullptr};

const MenuResource kMainMenu{
    "KELD31",
    {
        {"&File",
         {{12, "&Open", "Ctrl+O"}, {13, "&Save", "Ctrl+S"}, {14, "Save &As", "Ctrl+Shift+S"}, kSeparator,
          {16, "&New", "Ctrl+N"}, kSeparator, {15, "&Exit", "Ctrl+Q"}},
         false},
        {"&Edit",
         {{21, "Cu&t", "Ctrl+X"}, {22, "&Copy", "Ctrl+C"}, {23, "&Paste", "Ctrl+V"}, kSeparator,
          {27, "&Insert New Block..."}, {28, "&Delete Block"}, kSeparator, {24, "&Merge"}, kSeparator,
          {25, "Pl&ay Clipboard"}, {26, "C&lear Clipboard"}},
         false},
        {"&Settings", {{31, "&Hardware"}, {32, "&Data File"}}, false},
        {"Effe&cts...",
         {{41, "&Invert"}, {42, "&Echo"}, {43, "&Amplify"}, {44, "&Filter"}, {45, "Fade I&n"}, {46, "Fade &Out"}},
         false},
        {"C&ompression", {{61, "&4-Bit ADPCM"}, {62, "&8-Bit Uncompressed"}, {63, "&Silence Packing"}}, false},
        {"&Help", {{51, "&Help", "F1"}, {52, "&About..."}}, true},
    },
};
}  // namespace

const MenuResource* FindMenuResource(const char* name)
{
    return name && ::strcasecmp(name, kMainMenu.name) == 0 ? &kMainMenu : nullptr;
}
