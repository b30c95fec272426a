// The main window's message handling: window messages it handles itself,
// the program list's owner-draw messages, and the command dispatch.
#include "pelmor.h"
#include "winclass.h"
#include "winutil.h"

#include <vector>

LRESULT MainWindow::WndProc(UINT iMessage, WPARAM wParam, LPARAM lParam) {
  switch (iMessage) {
  case WM_CREATE:
    return 0;
  case WM_DESTROY:
    DragAcceptFiles(hWnd, FALSE);
    PostQuitMessage(0);
    return 0;
  case WM_ACTIVATE:
    // What the user sees is what is stored: another window may have
    // changed the list meanwhile.
    if (LOWORD(wParam) != WA_INACTIVE && !IsIconic(hWnd))
      ShowStoredList(hWnd);
    return DefWindowProc(hWnd, iMessage, wParam, lParam);
  case WM_SETFOCUS:
    SetFocus(hListWindow);
    return 0;
  case WM_CTLCOLOR:
    return CtlColor(wParam, lParam);
  case WM_MEASUREITEM:
    MeasureItem(reinterpret_cast<MEASUREITEMSTRUCT *>(lParam));
    return 1;
  case WM_DRAWITEM:
    DrawItem(reinterpret_cast<const DRAWITEMSTRUCT *>(lParam));
    return 1;
  case WM_DELETEITEM:
    DeleteItem(reinterpret_cast<const DELETEITEMSTRUCT *>(lParam));
    return 1;
  case WM_COMMAND:
    return Command(wParam, lParam);
  case WM_DROPFILES:
    DropFiles(reinterpret_cast<HDROP>(wParam));
    return 0;
  default:
    return DefWindowProc(hWnd, iMessage, wParam, lParam);
  }
}

// Buttons, check box and static texts paint on the button face with
// transparent text; the list keeps the window colours.
LRESULT MainWindow::CtlColor(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(static_cast<std::uintptr_t>(lParam)) == CTLCOLOR_LISTBOX)
    return DefWindowProc(hWnd, WM_CTLCOLOR, wParam, lParam);
  SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
  return reinterpret_cast<LRESULT>(hbrBack);
}

// The first dropped file becomes the document when it exists; the others
// are ignored. The drop is always finished.
void MainWindow::DropFiles(HDROP hDrop) {
  UINT Num = DragQueryFile(hDrop, 0xFFFF, nullptr, 0);
  if (Num > 0) {
    std::vector<char> szFile(DragQueryFile(hDrop, 0, nullptr, 0) + 1);
    DragQueryFile(hDrop, 0, szFile.data(), static_cast<UINT>(szFile.size()));
    OFSTRUCT OfStruct;
    if (OpenFile(szFile.data(), &OfStruct, OF_EXIST) != HFILE_ERROR) {
      SetDocument(hWnd, szFile.data());
      if (IsIconic(hWnd))
        ShowWindow(hWnd, SW_SHOWNORMAL);
    }
  }
  DragFinish(hDrop);
}

LRESULT MainWindow::Command(WPARAM wParam, LPARAM lParam) {
  ::Command cmd = UnpackCommand(wParam, lParam);
  switch (cmd.id) {
  case IDOK:
    LaunchProgram(hWnd);
    return 0;
  case IDCANCEL:
    CancelLaunch(hWnd);
    return 0;
  case ID_ADD:
    AddProgram(hWnd);
    return 0;
  case ID_DELETE:
    DeleteProgram(hWnd);
    return 0;
  case ID_PROGRAM_LIST:
    return ProgramListNotify(hWnd, cmd.code, wParam, lParam);
  case ID_TO_TOP:
    MoveProgramToTop(hWnd);
    return 0;
  case ID_ABOUT:
    About();
    SetFocus(hListWindow);
    return 0;
  case ID_MINIMIZE:
    ToggleMinimize(hWnd);
    return 0;
  case ID_BROWSE_DOCUMENT:
    BrowseDocument(hWnd);
    return 0;
  case ID_BROWSE_PROGRAM:
    BrowseProgram(hWnd);
    return 0;
  case ID_HELP:
    Help();
    SetFocus(hListWindow);
    return 0;
  default:
    return DefWindowProc(hWnd, WM_COMMAND, wParam, lParam);
  }
}

void MainWindow::About() {
  DLGPROC lpfnDlgProc = MakeProcInstance(OKDLGPROC, Main::hInstance);
  DialogBox(Main::hInstance, "AboutBox", hWnd, lpfnDlgProc);
  FreeProcInstance(lpfnDlgProc);
}

void MainWindow::Help() { WinHelp(hWnd, "pelmor.hlp", HELP_INDEX, 0); }
