// Running copies of the program: this one, the previous one for the same user and display, and
// the window classes the first copy registered for the module.
#pragma once

#include "platform/qt/native.h"

struct InstanceObject {
    long pid;
};

// Decides once whether another copy runs for this user and display (a lock file that the first
// copy holds, keyed by user id and $DISPLAY). Returns the previous instance, or nullptr.
HINSTANCE DetectPreviousInstance();
HINSTANCE ThisInstance();
// The lock file's path for this user and display.
std::string InstanceLockPath();

// The first copy publishes each class it registers; a later copy of the same program file
// finds it there, so it does not register the class again.
void PublishClass(const WindowClassEntry& entry);
const WindowClassEntry* ClassOfPreviousInstance(const char* name);
