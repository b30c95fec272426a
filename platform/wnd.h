// The window table: what the layer keeps of each window. Internal to
// platform/; Pelmor's code sees only handles.
#pragma once

#include "window.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <string>
#include <vector>

struct WindowClassRecord {
  std::string name;
  UINT style = 0;
  WNDPROCFN proc = nullptr;
  int cbWndExtra = 0;
  HINSTANCE hInstance = nullptr;
  HICON hIcon = nullptr;
  HCURSOR hCursor = nullptr;
  HBRUSH hbrBackground = nullptr;
};

struct WND {
  HWND self = nullptr;
  const WindowClassRecord *cls = nullptr;
  WNDPROCFN proc = nullptr;
  HWND parent = nullptr;
  int id = 0;
  DWORD style = 0;
  HINSTANCE hInstance = nullptr;
  std::vector<LONG_PTR> extra;
  // The Qt widget is the control's state; the layer keeps no second copy.
  QPointer<QWidget> widget;
  std::vector<HWND> children; // in creation order
  bool destroying = false;
};

WND *WndFromHandle(HWND hwnd);
HWND HandleFromWidget(const QWidget *widget);
// The window whose widget is widget or one of its ancestors.
HWND WindowOfWidget(const QWidget *widget);
// Gives the window its widget; built-in classes call this on WM_NCCREATE.
void AttachWidget(HWND hwnd, QWidget *widget);
// The widget a child of hwnd is to be created in.
QWidget *ParentWidget(HWND hwnd);

// Text travels as bytes; a widget shows the bytes decoded, and keeps the
// bytes themselves in this property so that no path is ever altered.
extern const char *const kRawTextProperty;
QString DisplayText(const QByteArray &bytes);
// Copies text into a caller's buffer of size bytes as GetWindowText does:
// at most size - 1 bytes and a terminator; returns the bytes copied.
int CopyTextOut(const QByteArray &text, LPSTR buffer, int size);

// Registers a class that lives inside the layer ("static", "button", ...).
// Each built-in class file calls this once before its first window.
void EnsureBuiltinClass(const char *name, WNDPROCFN proc, int cbWndExtra = 0);
// Called by CreateWindow before it looks a class up, so that the built-in
// classes exist without an explicit start-up call.
void RegisterBuiltinClasses();
void RegisterListBoxClass();
void RegisterStaticClass();
void RegisterButtonClass();

// The outer rectangle of a top-level window is its client area plus these
// margins (caption and borders), so that sizes given to CreateWindow and
// MoveWindow and read by GetWindowRect are the outer ones.
RECT NonClientMargins(DWORD style);

class QMimeData;
// Drops of local files onto a window that accepts them.
bool DropHasFiles(const QMimeData *mime);
void DeliverDrop(HWND hwnd, const QMimeData *mime);

// Hands a queued key message back to the widget it was typed into.
void DeliverKeyToWidget(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Sends a message to the parent of a control (its owner), if it has one.
LRESULT SendToOwner(HWND control, UINT uMsg, WPARAM wParam, LPARAM lParam);
// Makes the control ask its owner for its colours (WM_CTLCOLOR with the
// control type) each time it paints.
void AskOwnerForColors(HWND control, UINT type);
// WM_COMMAND with a notification code from a control to its owner.
void NotifyOwner(HWND control, UINT code);
