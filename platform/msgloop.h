// The message queue and loop. GetMessage runs Qt's event processing while the
// queue is empty; keystrokes for the program's windows arrive as posted
// WM_KEYDOWN messages, so that the loop's TranslateAccelerator sees each one
// before any control does.
#pragma once

#include "window.h"

struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_SYSCHAR = 0x0106;

constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;

// Virtual keys the program names.
constexpr UINT VK_RETURN = 0x0D;
constexpr UINT VK_ESCAPE = 0x1B;
constexpr UINT VK_DELETE = 0x2E;
constexpr UINT VK_F1 = 0x70;
constexpr UINT VK_F4 = 0x73;

// Releases come as WM_KEYUP (WM_SYSKEYUP), in order with the presses.
// The lParam of a posted key message: the character the key
// types (0 for none) in the low 21 bits, the modifiers held from bit 24.
constexpr LPARAM KEY_SHIFT = LPARAM(1) << 24;
constexpr LPARAM KEY_CONTROL = LPARAM(1) << 25;
constexpr LPARAM KEY_ALT = LPARAM(1) << 26;
constexpr LPARAM KEY_CHARMASK = 0x1FFFFF;

BOOL PostMessage(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int nExitCode);
// 0 for WM_QUIT, non-zero for any other message; -1 when no window system is
// there to take input from.
BOOL GetMessage(MSG *lpMsg, HWND hwnd, UINT wMsgFilterMin, UINT wMsgFilterMax);
// Like GetMessage, but returns FALSE at once when nothing is waiting.
BOOL PeekMessage(MSG *lpMsg, HWND hwnd, UINT wMsgFilterMin, UINT wMsgFilterMax,
                 UINT wRemoveMsg);
// Posts WM_CHAR (WM_SYSCHAR) for a WM_KEYDOWN (WM_SYSKEYDOWN) that types a
// character.
BOOL TranslateMessage(const MSG *lpMsg);
LRESULT DispatchMessage(const MSG *lpMsg);
