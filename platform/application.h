// Starting the window layer on the user's display, the running copies, and the message loop
// (the window variant of the layer implements it).
#pragma once

#include "platform/gdi.h"

#include <string>

// Whether a display can be opened; otherwise `why` says in one line why not.
bool DisplayAvailable(std::string* why);
// Creates the Qt application and delivers posted messages in order on this thread.
void StartApplication(int& argc, char** argv);
// This running copy and the previous one for the same user and display (nullptr when none).
HINSTANCE CurrentInstance();
HINSTANCE PreviousInstance();
// Runs until the quit message is taken; returns its code.
int RunMessageLoop();
