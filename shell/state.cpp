// The reset of the whole program state, for tests.
#include "shell/state.h"

#include "edit/effects.h"
#include "include/brelm31.h"
#include "voice/image.h"

void ResetProgramState()
{
    ResetDocumentState();
    ResetFileNames();
    ResetEffectParameters();
    ResetProgramFlags();
}
