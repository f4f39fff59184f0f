// The effect dialogs' arithmetic: typed numbers and the factors made of them.
#pragma once

#include "include/brelm31.h"

// A typed dialog number: leading blanks, an optional sign, digits up to the first other character
// (no digits gives 0), kept as a signed 16-bit value.
short ParseDialogNumber(const char* text);
// fVolume for a typed percentage: 1 + p/100 to increase, 1 - p/100 (not below 0) to decrease.
float AmplifyFactor(short percent, BOOL increase);
// fEchoVol for a typed percentage.
float EchoFactor(short percent);
