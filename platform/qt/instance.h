// Running copies of the program: this one, the previous one for the same user and display, and
// the module's window classes a later copy uses.
#pragma once

#include "platform/qt/native.h"

struct InstanceObject {
    long pid;
};

// Decides once whether another copy runs for this user and display (a lock file that the first
// copy holds, keyed by user id and $DISPLAY). Returns the previous instance, or nullptr.
HINSTANCE DetectPreviousInstance();
HINSTANCE ThisInstance();
// For tests: forgets the decision (and gives up the lock), so the next call decides again.
void ForgetPreviousInstance();
// The lock file's path for this user and display.
std::string InstanceLockPath();

// The class a later copy of the program uses without registering it: the module class of that
// name (ModuleClass), described in this process. nullptr for the first copy, and for a name no
// module class has. The lock file holds only the first copy's identity, never a class.
const WindowClassEntry* ClassOfPreviousInstance(const char* name);
