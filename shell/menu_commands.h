// The Edit menu's block commands, the Settings menu's commands and the Help command.
#pragma once

#include "platform/wintypes.h"

void InsertNewBlock(HWND hwnd, LPARAM);  // 27
void DeleteBlock(HWND hwnd, LPARAM);     // 28
void Hardware(HWND hwnd, LPARAM);        // 31
void DataFile(HWND hwnd, LPARAM);        // 32
void Help(HWND hwnd, LPARAM);            // 51
