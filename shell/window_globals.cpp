// Definitions of the main window's device and clipboard globals.
#include "shell/window_globals.h"
#include "shell/sound.h"

#define DEFINE_SHELL_GLOBAL(type, name) type name = {};
SHELL_GLOBALS(DEFINE_SHELL_GLOBAL)

void ResetWindowGlobals()
{
    ResetViewGlobals();
    ResetDeviceChoice();
    ResetSoundGlobals();
#define RESET_SHELL_GLOBAL(type, name) name = decltype(name){};
    SHELL_GLOBALS(RESET_SHELL_GLOBAL)
}
