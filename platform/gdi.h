// Drawing on a window's client area or a bitmap: device contexts, pens, brushes, bitmaps, text.
#pragma once

#include "platform/wintypes.h"

struct InstanceObject;  // a running copy of the program
using HINSTANCE = const InstanceObject*;

using COLORREF = DWORD;  // 0x00BBGGRR
inline constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) { return DWORD(r) | (DWORD(g) << 8) | (DWORD(b) << 16); }
inline constexpr BYTE GetRValue(COLORREF c) { return BYTE(c & 0xFF); }
inline constexpr BYTE GetGValue(COLORREF c) { return BYTE((c >> 8) & 0xFF); }
inline constexpr BYTE GetBValue(COLORREF c) { return BYTE((c >> 16) & 0xFF); }

struct POINT {
    LONG x = 0;
    LONG y = 0;
};
struct RECT {
    LONG left = 0;
    LONG top = 0;
    LONG right = 0;   // exclusive
    LONG bottom = 0;  // exclusive
};

struct DeviceContext;  // a drawing target with its selected objects; defined by the toolkit side
using HDC = DeviceContext*;
struct GdiObject;  // a pen, brush, bitmap or icon
using HGDIOBJ = GdiObject*;
using HPEN = HGDIOBJ;
using HBRUSH = HGDIOBJ;
using HBITMAP = HGDIOBJ;
using HICON = HGDIOBJ;
using HCURSOR = HGDIOBJ;

struct PAINTSTRUCT {
    HDC hdc = nullptr;
    BOOL fErase = FALSE;
    RECT rcPaint;  // bounding box of the update region
};

struct TEXTMETRIC {
    LONG tmHeight = 0;
    LONG tmAscent = 0;
    LONG tmDescent = 0;
    LONG tmAveCharWidth = 0;
    LONG tmMaxCharWidth = 0;
};

struct BITMAP {
    LONG bmType = 0;
    LONG bmWidth = 0;
    LONG bmHeight = 0;
    LONG bmWidthBytes = 0;
    WORD bmPlanes = 1;
    WORD bmBitsPixel = 32;
    void* bmBits = nullptr;
};

inline constexpr int PS_SOLID = 0;
inline constexpr int WHITE_BRUSH = 0;
inline constexpr int BLACK_BRUSH = 4;
inline constexpr int WHITE_PEN = 6;
inline constexpr int BLACK_PEN = 7;
inline constexpr DWORD SRCCOPY = 0x00CC0020;
inline constexpr int MM_TEXT = 1;  // the one mapping mode: one logical unit is one pixel

// The DC of a window's client area, drawing into its backing image. BeginPaint erases the
// update region with the class brush when asked and validates it.
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps);
void EndPaint(HWND hwnd, const PAINTSTRUCT* ps);
HDC GetDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC hdc);
// A memory DC; select a bitmap into it to copy from or draw on the bitmap.
HDC CreateCompatibleDC(HDC hdc);
BOOL DeleteDC(HDC hdc);

COLORREF SetBkColor(HDC hdc, COLORREF color);
// Draws the first `count` characters opaquely: each cell is filled with the text background.
BOOL TextOut(HDC hdc, int x, int y, const char* text, int count);
BOOL GetTextMetrics(HDC hdc, TEXTMETRIC* tm);
// MoveTo returns the previous position packed as MAKELONG(x, y).
LONG MoveTo(HDC hdc, int x, int y);
// Draws with the selected pen from the current position up to, not including, (x, y).
BOOL LineTo(HDC hdc, int x, int y);
// Inverts every pixel of the rectangle (right and bottom exclusive), so twice restores it.
BOOL InvertRect(HDC hdc, const RECT* rect);
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop);

HPEN CreatePen(int style, int width, COLORREF color);
HBRUSH CreateSolidBrush(COLORREF color);
HGDIOBJ GetStockObject(int which);
// Selects a pen, brush or bitmap and returns the object of the same kind it replaces.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object);
// Stock objects are never deleted.
BOOL DeleteObject(HGDIOBJ object);
// For a bitmap, fills a BITMAP with its size; returns the bytes written or 0.
int GetObject(HGDIOBJ object, int size, void* out);

// Bitmaps and icons from the program's resources by name; nullptr when there is none.
HBITMAP LoadBitmap(HINSTANCE instance, const char* name);
HICON LoadIcon(HINSTANCE instance, const char* name);
// The standard arrow cursor (the only one).
HCURSOR LoadCursor(HINSTANCE instance, const char* name);
inline constexpr const char* IDC_ARROW = "arrow";

int GetMapMode(HDC hdc);
int SetMapMode(HDC hdc, int mode);
BOOL DPtoLP(HDC hdc, POINT* points, int count);
