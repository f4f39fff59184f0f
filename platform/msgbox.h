// Message boxes and beeps, with a seam through which tests read what was shown and answer it.
#pragma once

#include "platform/wintypes.h"

#include <string>
#include <vector>

inline constexpr UINT MB_OK = 0x0000;
inline constexpr UINT MB_OKCANCEL = 0x0001;
inline constexpr UINT MB_YESNOCANCEL = 0x0003;
inline constexpr UINT MB_YESNO = 0x0004;
inline constexpr UINT MB_RETRYCANCEL = 0x0005;
inline constexpr UINT MB_TYPEMASK = 0x000F;
inline constexpr UINT MB_ICONHAND = 0x0010;
inline constexpr UINT MB_ICONSTOP = MB_ICONHAND;
inline constexpr UINT MB_ICONQUESTION = 0x0020;
inline constexpr UINT MB_ICONEXCLAMATION = 0x0030;
inline constexpr UINT MB_ICONASTERISK = 0x0040;
inline constexpr UINT MB_ICONMASK = 0x00F0;
inline constexpr UINT MB_DEFBUTTON1 = 0x0000;
inline constexpr UINT MB_DEFBUTTON2 = 0x0100;
inline constexpr UINT MB_DEFBUTTON3 = 0x0200;
inline constexpr UINT MB_DEFMASK = 0x0F00;

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDRETRY = 4;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// Shows `text` with `caption` over `owner` (nullptr: over the active window); `type` combines the
// buttons, the icon and the default button.
// Returns the id of the button chosen.
int MessageBox(HWND owner, const char* text, const char* caption, UINT type);
void MessageBeep(UINT type);

// The buttons of a box type in order, the one a plain Enter chooses, and the answer of a box
// that ends without one (Cancel; No where there is no Cancel; OK where it is the one button).
std::vector<int> MessageBoxButtons(UINT type);
int MessageBoxDefaultAnswer(UINT type);
int MessageBoxUnanswered(UINT type);

// What a message box showed, for tests.
struct MessageBoxRecord {
    std::string text;
    std::string caption;
    UINT type = 0;
    UINT icon() const { return type & MB_ICONMASK; }
};
const std::vector<MessageBoxRecord>& MessageBoxLog();
void ClearMessageBoxLog();
// The next boxes are answered with these ids in turn instead of their default button.
void QueueMessageBoxAnswer(int id);
// Number of MessageBeep calls so far.
int MessageBeepCount();
