// The entry routine, the main window procedure, start-up (Init) and the document reset (New).
#pragma once

#include "shell/window_globals.h"

// Registers the class (first copy only), creates, shows and paints the main window, opens the
// file lpszCmdParam names (when not empty), then runs the message loop; returns the quit
// message's code, or 0 when the window cannot be had.
int WINMAIN(HINSTANCE hInstance, HINSTANCE hPrevInstance, const char* lpszCmdParam, int nCmdShow);
// WINMAIN up to the message loop; FALSE when the class or the window cannot be had.
BOOL StartMainWindow(HINSTANCE hInstance, HINSTANCE hPrevInstance);

LRESULT WNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Tests: called with every message the window procedure receives, before it is handled.
using MessageObserver = void (*)(UINT message, WPARAM wParam, LPARAM lParam);
void ObserveMessages(MessageObserver observer);
// Builds the controls and drawing objects, sets the menu, clipboard and device state; always 1.
int Init(HWND hwnd);
// Offers to save unsaved changes, then frees the image and puts the menu and the sound format
// back to the empty-file state. bCancel tells the caller that the user cancelled.
void New();

inline constexpr const char* MAIN_CLASS_NAME = "BRELM31";
inline constexpr const char* MAIN_CAPTION = "Multimedia Tavro";
inline constexpr const char* HELP_FILE = "brelm31.hlp";
