// The program's window classes: the abstract Window that binds a window to
// an object, the MainWindow, and Main with the start-up arguments.
#pragma once

#include "win.h"

// Every window with behaviour of its own is an object derived from Window;
// the exported WNDPROC hands each message to the object bound to the window.
// The object must outlive its window: the binding is never undone.
class Window {
protected:
  HWND hWnd = nullptr;
  HCURSOR hCurrentCursor = nullptr;

public:
  virtual ~Window() = default;
  virtual LRESULT WndProc(UINT iMessage, WPARAM wParam, LPARAM lParam) = 0;
  HWND GetHandle() { return hWnd; }
  BOOL Show(int nCmdShow) { return ShowWindow(hWnd, nCmdShow); }
  void Update() { UpdateWindow(hWnd); }

  friend LRESULT WNDPROC(HWND, UINT, WPARAM, LPARAM);
};

Window *GetPointer(HWND hWnd);
void SetPointer(HWND hWnd, Window *pWindow);
LRESULT WNDPROC(HWND hWnd, UINT iMessage, WPARAM wParam, LPARAM lParam);

class MainWindow : public Window {
public:
  static char szClassName[14];
  static char szWindowCaption[7];

  static void Register();
  MainWindow();
  ~MainWindow();
  LRESULT WndProc(UINT iMessage, WPARAM wParam, LPARAM lParam) override;

private:
  HWND hListWindow = nullptr;
  HWND hDocumentWindow = nullptr;
  HWND hProgramWindow = nullptr;
  HWND hExtListWindow = nullptr;
  double dWc = 0;
  double dHc = 0;
  HFONT hfont = nullptr;
  HFONT hfontOld = nullptr;
  HICON hiDos = nullptr;
  HICON hiWin = nullptr;
  HICON hiNotFound = nullptr;

  LRESULT Command(WPARAM wParam, LPARAM lParam);
  LRESULT CtlColor(WPARAM wParam, LPARAM lParam);
  void DropFiles(HDROP hDrop);
  void MeasureItem(MEASUREITEMSTRUCT *ms);
  void DrawItem(const DRAWITEMSTRUCT *ds);
  void DeleteItem(const DELETEITEMSTRUCT *ds);
  void About();
  void Help();
};

class Main {
public:
  static HINSTANCE hInstance;
  static HINSTANCE hPrevInstance;
  static int nCmdShow;
  static int MessageLoop(HWND hWnd);
};

// The full path of the start document, or empty.
extern char CmdLineFile[MAX_PATH_BUF];
// The button-face brush of start-up: the main window's background and the
// brush its controls paint on.
extern HBRUSH hbrBack;
