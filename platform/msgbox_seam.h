// Internal to the message box variants: recording boxes and taking queued answers.
#pragma once

#include "platform/wintypes.h"

void RecordMessageBox(const char* text, const char* caption, UINT type);
bool TakeQueuedAnswer(int* id);
void CountBeep();
