// The Edit menu's clipboard and block commands, the Settings menu's commands, the Effects and Compression menus'
// commands and the Help command.
#pragma once

#include "platform/wintypes.h"

void Cut(HWND hwnd, LPARAM);                // 21
void Copy(HWND hwnd, LPARAM);               // 22
void Paste(HWND hwnd, LPARAM);              // 23
void MergeClipboard(HWND hwnd, LPARAM);     // 24
void ClearClipboard(HWND hwnd, LPARAM);     // 26
void InsertNewBlock(HWND hwnd, LPARAM);     // 27
void DeleteBlock(HWND hwnd, LPARAM);        // 28
void Hardware(HWND hwnd, LPARAM);           // 31
void DataFile(HWND hwnd, LPARAM);           // 32
void Help(HWND hwnd, LPARAM);               // 51
void InvertEffect(HWND hwnd, LPARAM);       // 41
void EchoEffect(HWND hwnd, LPARAM);         // 42
void AmplifyEffect(HWND hwnd, LPARAM);      // 43
void FilterEffect(HWND hwnd, LPARAM);       // 44
void FadeInEffect(HWND hwnd, LPARAM);       // 45
void FadeOutEffect(HWND hwnd, LPARAM);      // 46
void PackFourBits(HWND hwnd, LPARAM);       // 61
void UnpackToEightBits(HWND hwnd, LPARAM);  // 62
void PackSilence(HWND hwnd, LPARAM);        // 63
