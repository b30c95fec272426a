// A window class that writes down the messages its windows receive, and
// helpers that make owner windows and controls and act on them as a user
// does. Tests compare the lines written down with the lines they expect, so
// that a failure prints both sequences.
#pragma once

#include "button.h"
#include "listbox.h"
#include "msgloop.h"
#include "process.h"
#include "static.h"
#include "window.h"
#include "wnd.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionButton>
#include <qtestsupport_widgets.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace spy {

constexpr int kListId = 107;
constexpr DWORD kOwnerStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kListStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL |
                             LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS;

inline std::string Hex(std::uintmax_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%jX", value);
  return text;
}

// Bytes as a quoted C literal: printable ASCII as it is, the rest as \xHH.
// A long text shows its start, its length and a checksum of every byte, so
// lines stay readable and still differ when one byte does.
inline std::string Quoted(const std::string &bytes) {
  constexpr std::size_t kShown = 40;
  std::string out = "\"";
  for (std::size_t i = 0; i < bytes.size() && i < kShown; ++i) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\x%02X", c);
      out += esc;
    }
  }
  out += '"';
  if (bytes.size() > kShown) {
    std::uint32_t hash = 2166136261u; // FNV-1a
    for (unsigned char c : bytes)
      hash = (hash ^ c) * 16777619u;
    out += "... <" + std::to_string(bytes.size()) + " bytes, fnv=" + Hex(hash) +
           ">";
  }
  return out;
}

inline std::string MessageName(UINT msg) {
  switch (msg) {
  case WM_NCCREATE:
    return "WM_NCCREATE";
  case WM_CREATE:
    return "WM_CREATE";
  case WM_DESTROY:
    return "WM_DESTROY";
  case WM_NCDESTROY:
    return "WM_NCDESTROY";
  case WM_SETFOCUS:
    return "WM_SETFOCUS";
  case WM_KILLFOCUS:
    return "WM_KILLFOCUS";
  case WM_SETTEXT:
    return "WM_SETTEXT";
  case WM_GETTEXT:
    return "WM_GETTEXT";
  case WM_CLOSE:
    return "WM_CLOSE";
  case WM_COMMAND:
    return "WM_COMMAND";
  case WM_MEASUREITEM:
    return "WM_MEASUREITEM";
  case WM_DRAWITEM:
    return "WM_DRAWITEM";
  case WM_DELETEITEM:
    return "WM_DELETEITEM";
  default:
    return "message " + Hex(msg);
  }
}

// The spy window class. Every window made with CreateWindow(className(),
// ..., lpParam = &spy) writes its messages of the recorded kinds into the
// spy's log, answers WM_MEASUREITEM with itemHeight and leaves everything to
// DefWindowProc. Windows of the class still alive when the spy goes are
// destroyed then, and Qt frees their widgets.
class Spy {
public:
  // Only these kinds are written down: focus, paint and size messages come
  // and go with the platform's event delivery and would make logs unstable.
  explicit Spy(std::set<UINT> recorded = {WM_COMMAND, WM_DELETEITEM,
                                          WM_MEASUREITEM})
      : recorded_(std::move(recorded)) {
    static int counter = 0;
    className_ = "PelmorTestSpy" + std::to_string(++counter);
    WNDCLASS wc{};
    wc.lpfnWndProc = &Spy::Procedure;
    wc.cbWndExtra = sizeof(LONG_PTR);
    wc.lpszClassName = className_.c_str();
    registered_ = RegisterClass(&wc) != 0;
  }
  Spy(const Spy &) = delete;
  Spy &operator=(const Spy &) = delete;
  ~Spy() {
    onMessage = nullptr;
    const std::vector<HWND> alive = windows_;
    for (HWND hwnd : alive)
      if (IsWindow(hwnd))
        DestroyWindow(hwnd);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    UnregisterClass(className_.c_str(), nullptr);
  }

  bool registered() const { return registered_; }
  const char *className() const { return className_.c_str(); }

  // Lines name windows by these names (the receiver, when named, starts its
  // line; senders appear as from=NAME).
  void Name(HWND hwnd, const std::string &name) { names_[hwnd] = name; }
  std::string NameOf(HWND hwnd) const {
    if (!hwnd)
      return "null";
    auto it = names_.find(hwnd);
    if (it != names_.end())
      return it->second;
    return "hwnd" + std::to_string(reinterpret_cast<std::uintptr_t>(hwnd));
  }

  const std::vector<std::string> &log() const { return log_; }
  // The lines written so far; the log starts afresh.
  std::vector<std::string> Take() { return std::exchange(log_, {}); }
  void Note(const std::string &line) { log_.push_back(line); }

  // Called after a message of a recorded kind is written down, before
  // DefWindowProc sees it.
  std::function<void(HWND, UINT, WPARAM, LPARAM)> onMessage;
  // The entry height the owner gives a list box that asks.
  UINT itemHeight = 40;

private:
  static LRESULT Procedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) {
      auto *cs = reinterpret_cast<const CREATESTRUCT *>(lParam);
      SetWindowLongPtr(hwnd, 0, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
      if (auto *spy = static_cast<Spy *>(cs->lpCreateParams))
        spy->windows_.push_back(hwnd);
    }
    auto *spy = reinterpret_cast<Spy *>(GetWindowLongPtr(hwnd, 0));
    if (!spy)
      return DefWindowProc(hwnd, msg, wParam, lParam);
    if (spy->recorded_.count(msg)) {
      spy->Record(hwnd, msg, wParam, lParam);
      if (spy->onMessage)
        spy->onMessage(hwnd, msg, wParam, lParam);
    }
    if (msg == WM_MEASUREITEM) {
      reinterpret_cast<MEASUREITEMSTRUCT *>(lParam)->itemHeight =
          spy->itemHeight;
      return TRUE;
    }
    if (msg == WM_NCDESTROY) {
      auto &w = spy->windows_;
      w.erase(std::remove(w.begin(), w.end(), hwnd), w.end());
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
  }

  void Record(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    std::string line;
    if (names_.count(hwnd))
      line = names_[hwnd] + ": ";
    line += MessageName(msg);
    switch (msg) {
    case WM_COMMAND: {
      Command c = UnpackCommand(wParam, lParam);
      line += " id=" + std::to_string(c.id) +
              " code=" + std::to_string(c.code) + " from=" + NameOf(c.sender);
      break;
    }
    case WM_DELETEITEM: {
      const auto *dis = reinterpret_cast<const DELETEITEMSTRUCT *>(lParam);
      // The entry must still be there: ask the list box for its data now.
      LRESULT live = SendMessage(dis->hwndItem, LB_GETITEMDATA, dis->itemID, 0);
      line += " ctl=" + std::to_string(dis->CtlID) +
              " item=" + std::to_string(dis->itemID) +
              " data=" + std::to_string(dis->itemData) +
              " live=" + std::to_string(live) +
              " from=" + NameOf(dis->hwndItem);
      if (dis->CtlType != ODT_LISTBOX)
        line += " type=" + std::to_string(dis->CtlType);
      if (wParam != dis->CtlID)
        line += " wParam=" + std::to_string(wParam);
      break;
    }
    case WM_MEASUREITEM: {
      const auto *mis = reinterpret_cast<const MEASUREITEMSTRUCT *>(lParam);
      line += " ctl=" + std::to_string(mis->CtlID);
      if (mis->CtlType != ODT_LISTBOX)
        line += " type=" + std::to_string(mis->CtlType);
      if (wParam != mis->CtlID)
        line += " wParam=" + std::to_string(wParam);
      break;
    }
    default:
      break;
    }
    log_.push_back(line);
  }

  std::set<UINT> recorded_;
  std::string className_;
  bool registered_ = false;
  std::map<HWND, std::string> names_;
  std::vector<std::string> log_;
  std::vector<HWND> windows_; // alive, in creation order
};

// A top-level window of the spy's class.
inline HWND CreateOwner(Spy &spy, const char *title = "Owner") {
  return CreateWindow(spy.className(), title, kOwnerStyle, 40, 40, 420, 320,
                      nullptr, nullptr, nullptr, &spy);
}

// A control (or a child of the spy's class) in its owner's client area.
inline HWND CreateControl(HWND owner, const char *className, const char *text,
                          DWORD style, int id, RECT r = RECT{10, 10, 130, 40},
                          void *lpParam = nullptr) {
  return CreateWindow(className, text, style, r.left, r.top, r.right - r.left,
                      r.bottom - r.top, owner, ControlIdToMenu(id), nullptr,
                      lpParam);
}

// The program list as the main window makes it: owner-drawn with fixed
// entry height, keeping its strings, notifying its owner.
inline HWND CreateListBox(HWND owner, DWORD style = kListStyle,
                          int id = kListId) {
  return CreateControl(owner, "LISTBOX", "", style, id, RECT{10, 10, 310, 250});
}

inline QWidget *WidgetOf(HWND hwnd) {
  WND *wnd = WndFromHandle(hwnd);
  return wnd ? wnd->widget.data() : nullptr;
}

inline QListWidget *ListWidgetOf(HWND hwnd) {
  return qobject_cast<QListWidget *>(WidgetOf(hwnd));
}

// Shows a top-level window and waits until the platform has exposed it, so
// that input reaches it as a user's does.
inline bool ShowAndWait(HWND topLevel) {
  ShowWindow(topLevel, SW_SHOWNORMAL);
  QWidget *widget = WidgetOf(topLevel);
  return widget && QTest::qWaitForWindowExposed(widget);
}

// Input goes to the widget through QApplication, as Qt delivers a user's
// input to a widget (the path QTest's widget overloads take too); the test
// programs do not link the QtTest library.
inline void SendMouse(QWidget *widget, QEvent::Type type, QPoint pos,
                      Qt::MouseButtons held) {
  QMouseEvent event(type, QPointF(pos), QPointF(widget->mapToGlobal(pos)),
                    Qt::LeftButton, held, Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}

inline void Click(QWidget *widget, QPoint pos) {
  SendMouse(widget, QEvent::MouseButtonPress, pos, Qt::LeftButton);
  SendMouse(widget, QEvent::MouseButtonRelease, pos, Qt::NoButton);
}

// What a widget receives from a real double click: a click, then the
// second press, the double click itself and the release.
inline void DoubleClick(QWidget *widget, QPoint pos) {
  Click(widget, pos);
  SendMouse(widget, QEvent::MouseButtonPress, pos, Qt::LeftButton);
  SendMouse(widget, QEvent::MouseButtonDblClick, pos, Qt::LeftButton);
  SendMouse(widget, QEvent::MouseButtonRelease, pos, Qt::NoButton);
}

// Dispatches what the message loop has queued, as the program's loop does.
inline void PumpMessages() {
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
}

// Types a key as the program's message loop delivers it: the key press is
// queued as WM_KEYDOWN, then translated and dispatched to the window it was
// typed into; the release follows later, as a user's does.
inline void TypeKeyThroughLoop(QWidget *widget, int key) {
  MSG msg;
  PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE); // the loop takes the keys
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier,
                  key == Qt::Key_Space ? QStringLiteral(" ") : QString());
  QApplication::sendEvent(widget, &press);
  PumpMessages();
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier,
                    key == Qt::Key_Space ? QStringLiteral(" ") : QString());
  QApplication::sendEvent(widget, &release);
  PumpMessages();
}

// The middle of a list box entry, in the list's viewport.
inline QPoint EntryCentre(HWND list, int row) {
  QListWidget *w = ListWidgetOf(list);
  return w->visualItemRect(w->item(row)).center();
}

inline void ClickEntry(HWND list, int row) {
  Click(ListWidgetOf(list)->viewport(), EntryCentre(list, row));
}

inline void DoubleClickEntry(HWND list, int row) {
  DoubleClick(ListWidgetOf(list)->viewport(), EntryCentre(list, row));
}

// Where a user clicks a button: its middle, or for a check box the middle
// of the part that takes clicks (box and label).
inline QPoint ButtonHitPoint(HWND button) {
  QWidget *w = WidgetOf(button);
  if (auto *box = qobject_cast<QCheckBox *>(w)) {
    QStyleOptionButton opt;
    opt.initFrom(box);
    opt.text = box->text();
    return box->style()
        ->subElementRect(QStyle::SE_CheckBoxClickRect, &opt, box)
        .center();
  }
  return w->rect().center();
}

inline void ClickButton(HWND button) {
  Click(WidgetOf(button), ButtonHitPoint(button));
}

} // namespace spy
