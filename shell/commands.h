// Command dispatch of the main window: each command id with its guard and routine.
#pragma once

#include "include/brelm31.h"
#include "platform/drop.h"

// The WM_COMMAND branch of the window procedure.
void DoCommand(HWND hwnd, WPARAM id, LPARAM lParam);

// Opens the file at `path` as Open does with a file chosen in its dialog, of the kind its
// extension names (.VOC for any other name): the command line's file at start-up.
void OpenFileArgument(HWND hwnd, const char* path);

// A file dragged from another program: taken only while nothing plays or records and Open can
// be chosen; when dropped, opened as the command line's file is.
BOOL TakesDroppedFile(HWND hwnd);
void OpenDroppedFile(HWND hwnd, HDROP drop);

// Tests: called with every command id the window receives, before it is routed.
using CommandObserver = void (*)(WPARAM id);
void ObserveCommands(CommandObserver observer);
