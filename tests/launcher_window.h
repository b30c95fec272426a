// A test window with the main window's launcher controls under their own
// identifiers, whose window procedure hands commands and list notifications
// to the launcher functions as the main window does.
#pragma once

#include "emptydesktop.h"
#include "pelmor.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <string>
#include <vector>

// Stands in for the main window's procedure. WM_MEASUREITEM and WM_DELETEITEM are answered here
// with 1, and WM_DESTROY with 0; none of them reach DefWindowProc. WM_COMMAND is dispatched by
// control identifier, and every other message goes to DefWindowProc.
inline LRESULT LauncherTestWndProc(HWND hWnd, UINT msg, WPARAM wParam,
                                   LPARAM lParam) {
  // Every owner-drawn entry is 40 pixels high; the list box asks once, while the constructor
  // creates it.
  if (msg == WM_MEASUREITEM) {
    reinterpret_cast<MEASUREITEMSTRUCT *>(lParam)->itemHeight = 40;
    return 1;
  }
  if (msg == WM_DESTROY || msg == WM_DELETEITEM)
    return msg == WM_DELETEITEM ? 1 : 0;
  if (msg != WM_COMMAND)
    return DefWindowProc(hWnd, msg, wParam, lParam);
  // The identifier comes from wParam; the sender and the notification code come from the low and
  // high words of lParam.
  Command cmd = UnpackCommand(wParam, lParam);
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
  case ID_TO_TOP:
    MoveProgramToTop(hWnd);
    return 0;
  case ID_MINIMIZE:
    ToggleMinimize(hWnd);
    return 0;
  // The list's notification code goes along with the raw parameters, and ProgramListNotify's
  // result becomes this procedure's result.
  case ID_PROGRAM_LIST:
    return ProgramListNotify(hWnd, cmd.code, wParam, lParam);
  default:
    return DefWindowProc(hWnd, msg, wParam, lParam);
  }
}

// Closes every message box that opens while it lives, from inside the box's
// own loop, and keeps what each said as "caption: text", so that a test sees
// what the user would have seen and never waits on a box.
class MessageBoxes {
public:
  // A 10 ms timer also fires inside a modal box's nested loop, so the box is found there as the
  // active modal widget and accepted. A modal widget that is not a QMessageBox is left open.
  // Polling stops when timer_ is destroyed with the object.
  MessageBoxes() {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      auto *box =
          qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
      if (!box)
        return;
      // The text is read before accept(), while the box still exists.
      shown.push_back(box->windowTitle().toStdString() + ": " +
                      box->text().toStdString());
      // This is false both when the box has no parent and when its parent is disabled; entries
      // line up by index with shown.
      ownerEnabled.push_back(box->parentWidget() &&
                             box->parentWidget()->isEnabled());
      box->accept();
    });
    timer_.start();
  }
  std::vector<std::string> shown;
  std::vector<bool> ownerEnabled; // whether the owner took input meanwhile

private:
  QTimer timer_;
};

class LauncherWindow {
public:
  // The child rectangles are the ones the layout test expects for their rows with a 16-by-7 font.
  LauncherWindow() {
    WNDCLASS wc{};
    wc.lpfnWndProc = LauncherTestWndProc;
    wc.lpszClassName = "LauncherTest";
    RegisterClass(&wc); // once per process; a second call fails harmlessly
    // hWnd must be set before the Child calls below, which use it as the parent.
    hWnd = CreateWindow("LauncherTest", "Launcher",
                        WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, 0, 0, 420, 460,
                        nullptr, nullptr, nullptr, nullptr);
    Child("static", "text", 0, ID_DOCUMENT, 56, 32, 343, 16);
    Child("static", "text", 0, ID_PROGRAM, 56, 92, 343, 16);
    Child("button", "&Add", 0x20, ID_ADD, 17, 138, 71, 26);
    Child("button", "Dele&te", 0x20, ID_DELETE, 112, 138, 71, 26);
    Child("button", "To To&p", 0x20, ID_TO_TOP, 206, 138, 71, 26);
    Child("button", "&Minimize", BS_CHECKBOX, ID_MINIMIZE, 309, 194, 89, 28);
    Child("button", "&OK", BS_DEFPUSHBUTTON | 0x20, IDOK, 309, 232, 89, 28);
    Child("button", "&Cancel", 0x20, IDCANCEL, 309, 312, 89, 28);
    // LBS_OWNERDRAWFIXED makes the list ask its owner for the entry height during creation.
    // LBS_NOTIFY makes clicks reach LauncherTestWndProc as WM_COMMAND.
    hList = Child("LISTBOX", "",
                  WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_OWNERDRAWFIXED |
                      LBS_HASSTRINGS,
                  ID_PROGRAM_LIST, 15, 176, 266, 238);
  }
  // A test may already have destroyed the window, so it is destroyed only while the handle is
  // still valid; pending Qt events are then processed.
  ~LauncherWindow() {
    if (IsWindow(hWnd))
      DestroyWindow(hWnd);
    QApplication::processEvents();
  }

  // The activation wait's result is discarded, so a window that never becomes active does not fail
  // here.
  void Show() {
    ShowWindow(hWnd, SW_SHOWNORMAL);
    QWidget *w = WidgetOf(hWnd);
    w->activateWindow();
    (void)QTest::qWaitForWindowActive(w);
  }

  std::vector<std::string> Entries() const {
    std::vector<std::string> out;
    int n = static_cast<int>(SendMessage(hList, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; i++) {
      std::string s(SendMessage(hList, LB_GETTEXTLEN, i, 0), '\0');
      // One byte more than the reported length makes room for the terminator LB_GETTEXT writes; s
      // serves only for that length.
      std::vector<char> buf(s.size() + 1);
      SendMessage(hList, LB_GETTEXT, i, reinterpret_cast<LPARAM>(buf.data()));
      out.emplace_back(buf.data());
    }
    return out;
  }
  // The result is LB_ERR when nothing is selected.
  int Selection() const {
    return static_cast<int>(SendMessage(hList, LB_GETCURSEL, 0, 0));
  }
  std::string Field(int id) const {
    char buf[PATH_MAX];
    GetDlgItemText(hWnd, id, buf, sizeof buf);
    return buf;
  }
  bool Enabled(int id) const { return IsWindowEnabled(GetDlgItem(hWnd, id)); }
  // Sends code 0 with no sender. The dispatch looks only at the identifier, but ID_PROGRAM_LIST
  // would pass that 0 on to ProgramListNotify.
  void Command(int id) { SendCommand(hWnd, id, 0, nullptr); }

  static QWidget *WidgetOf(HWND h);

  HWND hWnd = nullptr;
  HWND hList = nullptr;

private:
  // Every control is visible and a child of hWnd. The identifier travels as the menu argument
  // through ControlIdToMenu, and Field and Enabled find the control by it.
  HWND Child(const char *cls, const char *text, DWORD style, int id, int x,
             int y, int w, int h) {
    return CreateWindow(cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h,
                        hWnd, ControlIdToMenu(id), nullptr, nullptr);
  }
};

#include "wnd.h"
// Returns nullptr when the handle has no WND record.
inline QWidget *LauncherWindow::WidgetOf(HWND h) {
  WND *wnd = WndFromHandle(h);
  return wnd ? wnd->widget.data() : nullptr;
}
