// The Effects commands' progress text, drawn straight into the main window.
#pragma once

#include "edit/effects.h"

// Draws `text` (with `pass` for the echo's), or the spaces that blank it, at its place.
void DrawEffectProgress(EffectText text, int pass, bool blank);
