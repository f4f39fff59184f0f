// The Edit menu's clipboard and block commands, the Settings menu's commands, the Effects and Compression menus'
// commands and the Help command.
#pragma once

#include "platform/wintypes.h"

// Each is the handler of one command, which the command table (shell/commands.cpp) names.
void Cut(HWND hwnd, LPARAM);
void Copy(HWND hwnd, LPARAM);
void Paste(HWND hwnd, LPARAM);
void MergeClipboard(HWND hwnd, LPARAM);
void ClearClipboard(HWND hwnd, LPARAM);
void InsertNewBlock(HWND hwnd, LPARAM);
void DeleteBlock(HWND hwnd, LPARAM);
void Hardware(HWND hwnd, LPARAM);
void DataFile(HWND hwnd, LPARAM);
void Help(HWND hwnd, LPARAM);
void InvertEffect(HWND hwnd, LPARAM);
void EchoEffect(HWND hwnd, LPARAM);
void AmplifyEffect(HWND hwnd, LPARAM);
void FilterEffect(HWND hwnd, LPARAM);
void FadeInEffect(HWND hwnd, LPARAM);
void FadeOutEffect(HWND hwnd, LPARAM);
void PackFourBits(HWND hwnd, LPARAM);
void UnpackToEightBits(HWND hwnd, LPARAM);
void PackSilence(HWND hwnd, LPARAM);
