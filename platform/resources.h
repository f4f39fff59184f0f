// The resource records the layer builds menus, dialogs and pictures from, and the lookups the
// program's resources (resources/) provide: the menu, dialog templates, bitmaps and icon, the
// built-in sound and the help pages.
#pragma once

#include "platform/styles.h"
#include "platform/wintypes.h"

#include <cstddef>
#include <vector>

// A menu item; id 0 with no text is a separator. `&` marks the mnemonic; `keys` is the desktop's
// usual shortcut for the item ("Ctrl+O", "F1"), shown beside its text, or null.
struct MenuItemResource {
    UINT id;
    const char* text;
    const char* keys = nullptr;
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
// Frame is a black rectangle outline without text. GroupBox and Frame only decorate: they take no
// input, so controls that lie inside them must stay usable.
enum class DialogItemKind {
    Static,
    PushButton,
    DefPushButton,
    RadioButton,
    CheckBox,
    GroupBox,
    Edit,
    ListBox,
    ComboBox,
    ScrollBar,
    Icon,
    Frame
};
struct DialogItemResource {
    DialogItemKind kind;
    int id;  // -1 for controls without an id
    const char* text;
    DWORD style;  // WS_ bits and the kind's own style bits (BS_, ES_, LBS_, CBS_, SS_, SBS_)
    short x, y, cx, cy;
};
// Every dialog is modal, with a modal frame, in the system font; `style` says whether it has a
// system menu (WS_SYSMENU, with its Close command).
struct DialogResource {
    const char* name;
    const char* caption;
    short x, y, cx, cy;
    std::vector<DialogItemResource> items;  // in creation and tab order
    DWORD style;                            // WS_POPUP | WS_CAPTION, and WS_SYSMENU where the dialog has one
};
const DialogResource* FindDialogResource(const char* name);  // names compare case-insensitively

// Bitmaps and the icon as XPM data: "BLT0" to "BLT8", "SPEAKER", "MICRO", "KELD31" (null when unknown).
// The array can be handed to any XPM reader (Qt: QPixmap(const char* const xpm[])). The bitmaps are
// opaque; the icon's surround is transparent ("None").
const char* const* FindBitmapResource(const char* name);
// Reads the XPM values line: width, height and number of colours. Returns false when malformed.
bool XpmSize(const char* const* xpm, int* width, int* height, int* colours);

// Raw data resources: the built-in sound "QUARN" of type "WAVEDATA" (a whole .WAV file: the 44-byte
// canonical header, then 24108 unsigned 8-bit mono samples at 11025 Hz), and the help pages of type
// "HELP" ("index.html" first; pages link to each other and to their pictures, such as
// "main_window.png", by bare file names). Names and types compare
// case-insensitively; an unknown resource has bytes null and size 0.
struct RawResource {
    const BYTE* bytes;
    std::size_t size;
};
RawResource FindRawResource(const char* name, const char* type);
// The names of every raw resource of a type, in a fixed order.
std::vector<const char*> RawResourceNames(const char* type);
