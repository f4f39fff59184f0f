// The main window's menu "KELD31".
#include "platform/resources.h"

#include <strings.h>

namespace {
constexpr MenuItemResource kSeparator{0, nullptr};

const MenuResource kMainMenu{
    "KELD31",
    {
        {"&File", {{12, "&Open"}, {13, "&Save"}, {14, "Save &As"}, kSeparator, {16, "&New"}, kSeparator, {15, "&Exit"}},
         false},
        {"&Edit",
         {{21, "Cu&t"}, {22, "&Copy"}, {23, "&Paste"}, kSeparator, {27, "&Insert New Block..."}, {28, "&Delete Block"},
          kSeparator, {24, "&Merge"}, kSeparator, {25, "Pl&ay Clipboard"}, {26, "C&lear Clipboard"}},
         false},
        {"&Settings", {{31, "&Hardware"}, {32, "&Data File"}}, false},
        {"Effe&cts...",
         {{41, "&Invert"}, {42, "&Echo"}, {43, "&Amplify"}, {44, "&Filter"}, {45, "Fade I&n"}, {46, "Fade &Out"}},
         false},
        {"C&ompression", {{61, "&4-Bit ADPCM"}, {62, "&8-Bit Uncompressed"}, {63, "&Silence Packing"}}, false},
        {"&Help", {{51, "&Help"}, {52, "&About..."}}, true},
    },
};
}  // namespace

const MenuResource* FindMenuResource(const char* name)
{
    return name && ::strcasecmp(name, kMainMenu.name) == 0 ? &kMainMenu : nullptr;
}
