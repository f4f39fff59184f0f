// Definitions of the playback and recording state.
#include "shell/sound.h"

#define DEFINE_SOUND_GLOBAL(type, name) type name = {};
SOUND_GLOBALS(DEFINE_SOUND_GLOBAL)

void ResetSoundGlobals()
{
#define RESET_SOUND_GLOBAL(type, name) name = decltype(name){};
    SOUND_GLOBALS(RESET_SOUND_GLOBAL)
}
