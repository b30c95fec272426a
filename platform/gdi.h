// Drawing: device contexts over a widget's painter, brushes, system colours
// and the system font's metrics.
#pragma once

#include "windef.h"

constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_HIGHLIGHTTEXT = 14;
constexpr int COLOR_BTNFACE = 15;

constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

struct TEXTMETRIC {
  int tmHeight;
  int tmAscent;
  int tmDescent;
  int tmAveCharWidth;
  int tmMaxCharWidth;
};

// The colours of the current Qt palette.
COLORREF GetSysColor(int nIndex);
HBRUSH CreateSolidBrush(COLORREF color);
BOOL DeleteObject(HGDIOBJ hObject);
inline BOOL DeleteObject(HBRUSH hBrush) {
  return DeleteObject(reinterpret_cast<HGDIOBJ>(hBrush));
}

// A device context of the window, holding the system font (the
// application's default font).
HDC GetDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC hdc);
BOOL GetTextMetrics(HDC hdc, TEXTMETRIC *lptm);

int FillRect(HDC hdc, const RECT *lprc, HBRUSH hbr);
// Draws the icon at the system icon size, 32 by 32.
BOOL DrawIcon(HDC hdc, int x, int y, HICON hIcon);
int SetBkMode(HDC hdc, int mode);
COLORREF SetTextColor(HDC hdc, COLORREF color);
// Draws the text with its top left corner at x, y.
BOOL TextOut(HDC hdc, int x, int y, LPCSTR lpszString, int cbString);
