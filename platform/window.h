// Windows, window classes and messages: the window manager of the layer.
#pragma once

#include "windef.h"

// Messages.
constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_ENABLE = 0x000A;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_GETTEXT = 0x000D;
constexpr UINT WM_GETTEXTLENGTH = 0x000E;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_CTLCOLOR = 0x0019;
constexpr UINT WM_GETMINMAXINFO = 0x0024;
constexpr UINT WM_DRAWITEM = 0x002B;
constexpr UINT WM_MEASUREITEM = 0x002C;
constexpr UINT WM_DELETEITEM = 0x002D;
constexpr UINT WM_NCCREATE = 0x0081;
constexpr UINT WM_NCDESTROY = 0x0082;
constexpr UINT WM_NCCALCSIZE = 0x0083;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr UINT WM_DROPFILES = 0x0233;
constexpr UINT WM_USER = 0x0400;

// Window styles.
constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_MINIMIZE = 0x20000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_DLGFRAME = 0x00400000;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD WS_TABSTOP = 0x00010000;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;

// WM_ACTIVATE's wParam: the window became active, or stopped being active.
// It is sent to a top-level window before the window takes the focus.
constexpr UINT WA_INACTIVE = 0;
constexpr UINT WA_ACTIVE = 1;

// The control type in the high word of WM_CTLCOLOR's lParam.
constexpr UINT CTLCOLOR_BTN = 3;
constexpr UINT CTLCOLOR_LISTBOX = 2;
constexpr UINT CTLCOLOR_STATIC = 6;

constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;

constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000u);

// Indexes of GetWindowLongPtr besides the window's own extra bytes.
constexpr int GWLP_HINSTANCE = -6;
constexpr int GWLP_ID = -12;

// The function type of a window procedure. (The name WNDPROC itself belongs
// to the program's exported procedure.)
using WNDPROCFN = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

struct WNDCLASS {
  UINT style;
  WNDPROCFN lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
};
using ATOM = WORD;

struct CREATESTRUCT {
  void *lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int cy;
  int cx;
  int y;
  int x;
  DWORD style;
  LPCSTR lpszName;
  LPCSTR lpszClass;
};

// Classes are found by name without regard to letter case. Registering a
// name that exists fails with 0.
ATOM RegisterClass(const WNDCLASS *lpWndClass);
BOOL UnregisterClass(LPCSTR lpszClassName, HINSTANCE hInstance);
BOOL GetClassInfo(HINSTANCE hInstance, LPCSTR lpszClassName,
                  WNDCLASS *lpWndClass);

// A child window's identifier travels in the menu argument.
inline HMENU ControlIdToMenu(int id) {
  return reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(id & 0xFFFF));
}

// Messages sent while creating: WM_NCCREATE, WM_CREATE (0 from it goes on,
// -1 destroys the window and CreateWindow returns 0). For a top-level window
// x, y, cx, cy are the outer rectangle; for a child, client coordinates of
// its parent.
HWND CreateWindow(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle,
                  int x, int y, int nWidth, int nHeight, HWND hwndParent,
                  HMENU hMenu, HINSTANCE hInstance, void *lpParam);
// WM_DESTROY goes to the window, then its children are destroyed (each
// receives WM_DESTROY and WM_NCDESTROY), then the window gets WM_NCDESTROY.
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
HWND GetParent(HWND hwnd);

LRESULT SendMessage(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
LRESULT SendDlgItemMessage(HWND hDlg, int nIDDlgItem, UINT uMsg, WPARAM wParam,
                           LPARAM lParam);
LRESULT DefWindowProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
HWND GetDlgItem(HWND hDlg, int nIDDlgItem);
int GetDlgCtrlID(HWND hwnd);

// The window's extra bytes (cbWndExtra) hold pointer-sized values; index 0
// is the first. Created as 0.
LONG_PTR GetWindowLongPtr(HWND hwnd, int nIndex);
LONG_PTR SetWindowLongPtr(HWND hwnd, int nIndex, LONG_PTR dwNewLong);

// Text: UTF-8 bytes, kept exactly (also bytes that are not UTF-8).
BOOL SetWindowText(HWND hwnd, LPCSTR lpszString);
int GetWindowText(HWND hwnd, LPSTR lpszString, int nMaxCount);
int GetWindowTextLength(HWND hwnd);
BOOL SetDlgItemText(HWND hDlg, int nIDDlgItem, LPCSTR lpszString);
UINT GetDlgItemText(HWND hDlg, int nIDDlgItem, LPSTR lpszString, int nMaxCount);

BOOL EnableWindow(HWND hwnd, BOOL bEnable);
BOOL IsWindowEnabled(HWND hwnd);
BOOL ShowWindow(HWND hwnd, int nCmdShow);
BOOL IsWindowVisible(HWND hwnd);
BOOL IsIconic(HWND hwnd);
void UpdateWindow(HWND hwnd);
BOOL MoveWindow(HWND hwnd, int x, int y, int nWidth, int nHeight,
                BOOL bRepaint);
BOOL GetWindowRect(HWND hwnd, RECT *lpRect);
BOOL GetClientRect(HWND hwnd, RECT *lpRect);
HWND SetFocus(HWND hwnd);
HWND GetFocus();

// WM_COMMAND: the identifier in wParam; the sender's handle in the low word
// of lParam and the notification code in its high word. Built and taken
// apart only here.
struct CommandParams {
  WPARAM wParam;
  LPARAM lParam;
};
struct Command {
  int id;
  UINT code;
  HWND sender;
};
CommandParams MakeCommand(int id, UINT code, HWND sender);
Command UnpackCommand(WPARAM wParam, LPARAM lParam);
// Sends WM_COMMAND to hwnd and returns its result.
LRESULT SendCommand(HWND hwnd, int id, UINT code, HWND sender);
