// The wave device calls and records the shell uses: from the wave device layer when it is part
// of the build, otherwise from a stand-in that reports no devices.
#pragma once

#if __has_include("audio/wave_device.h")
#include "audio/wave_device.h"
#else
#include "shell/wave_standin.h"
#endif
