// The program's resources: the menu, dialog templates, bitmaps and icon, and the built-in sound.
#pragma once

#include "platform/styles.h"
#include "platform/wintypes.h"

#include <cstddef>
#include <vector>

// A menu item; id 0 with no text is a separator. `&` marks the mnemonic.
struct MenuItemResource {
    UINT id;
    const char* text;
};
struct PopupResource {
    const char* text;
    std::vector<MenuItemResource> items;
    bool atRightEnd;  // placed at the right end of the bar (Help)
};
struct MenuResource {
    const char* name;
    std::vector<PopupResource> popups;  // bar items, by position
};
const MenuResource* FindMenuResource(const char* name);

// A control of a dialog template; positions and sizes are dialog units.
enum class DialogItemKind { Static, PushButton, DefPushButton, RadioButton, CheckBox, GroupBox, Edit, ListBox,
                            ComboBox, ScrollBar, Icon };
struct DialogItemResource {
    DialogItemKind kind;
    int id;            // -1 for controls without an id
    const char* text;
    DWORD style;       // the kind's own style bits (ES_, LBS_, CBS_, SS_, SBS_) and WS_ bits
    short x, y, cx, cy;
};
struct DialogResource {
    const char* name;
    const char* caption;
    short x, y, cx, cy;
    std::vector<DialogItemResource> items;
};
const DialogResource* FindDialogResource(const char* name);  // names compare case-insensitively

// Bitmaps and the icon as XPM data: "BLT0" to "BLT8", "SPEAKER", "MICRO", "KELD31".
const char* const* FindBitmapResource(const char* name);

// Raw data resources, such as the built-in sound "QUARN" of type "WAVEDATA" (a .WAV file's bytes).
struct RawResource {
    const BYTE* bytes;
    std::size_t size;
};
RawResource FindRawResource(const char* name, const char* type);
