// A window's state: enabled, shown, minimised, its place and size, and the
// keyboard focus.
#include "metrics.h"
#include "wnd.h"

#include <QApplication>
#include <QWindow>

#include <algorithm>

BOOL EnableWindow(HWND hwnd, BOOL enable) {
  WND *wnd = WndFromHandle(hwnd);
  if (!wnd || !wnd->widget)
    return FALSE;
  // The result is whether the window was disabled before.
  // Only the window's own state counts, not its parent's.
  BOOL wasDisabled = wnd->widget->testAttribute(Qt::WA_ForceDisabled);
  wnd->widget->setEnabled(enable != FALSE);
  return wasDisabled;
}

BOOL IsWindowEnabled(HWND hwnd) {
  WND *wnd = WndFromHandle(hwnd);
  return wnd && wnd->widget &&
         !wnd->widget->testAttribute(Qt::WA_ForceDisabled);
}

BOOL ShowWindow(HWND hwnd, int nCmdShow) {
  WND *wnd = WndFromHandle(hwnd);
  if (!wnd || !wnd->widget)
    return FALSE;
  QWidget *w = wnd->widget;
  BOOL wasVisible = w->isVisible();
  switch (nCmdShow) {
  case 0: // SW_HIDE
    w->hide();
    break;
  case 2: // SW_SHOWMINIMIZED
  case 6: // SW_MINIMIZE
  case 7: // SW_SHOWMINNOACTIVE
    if (w->isWindow())
      w->showMinimized();
    else
      w->show();
    break;
  case 3: // SW_SHOWMAXIMIZED
    if (w->isWindow())
      w->showMaximized();
    else
      w->show();
    break;
  case 1: // SW_SHOWNORMAL
  case 9: // SW_RESTORE
    if (w->isWindow())
      w->showNormal();
    else
      w->show();
    break;
  default:
    w->show();
    break;
  }
  return wasVisible;
}

BOOL IsWindowVisible(HWND hwnd) {
  WND *wnd = WndFromHandle(hwnd);
  return wnd && wnd->widget && wnd->widget->isVisible();
}

BOOL IsIconic(HWND hwnd) {
  WND *wnd = WndFromHandle(hwnd);
  return wnd && wnd->widget && wnd->widget->isWindow() &&
         wnd->widget->isMinimized();
}

void UpdateWindow(HWND hwnd) {
  WND *wnd = WndFromHandle(hwnd);
  if (wnd && wnd->widget && wnd->widget->isVisible())
    wnd->widget->repaint();
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL bRepaint) {
  WND *wnd = WndFromHandle(hwnd);
  if (!wnd || !wnd->widget)
    return FALSE;
  RECT m = NonClientMargins(wnd->style);
  int cw = std::max(0, width - m.left - m.right);
  int ch = std::max(0, height - m.top - m.bottom);
  if (wnd->widget->isWindow()) {
    wnd->widget->move(x, y);
    wnd->widget->resize(cw, ch);
    // A top-level window has the fixed size its program gives it.
    if (cw > 0 && ch > 0)
      wnd->widget->setFixedSize(cw, ch);
  } else {
    wnd->widget->setGeometry(x, y, cw, ch);
  }
  if (bRepaint)
    wnd->widget->update();
  return TRUE;
}

BOOL GetWindowRect(HWND hwnd, RECT *rc) {
  WND *wnd = WndFromHandle(hwnd);
  if (!wnd || !wnd->widget || !rc)
    return FALSE;
  QWidget *w = wnd->widget;
  QPoint origin = w->isWindow() ? w->pos() : w->mapToGlobal(QPoint(0, 0));
  RECT m = NonClientMargins(wnd->style);
  rc->left = origin.x();
  rc->top = origin.y();
  rc->right = origin.x() + w->width() + m.left + m.right;
  rc->bottom = origin.y() + w->height() + m.top + m.bottom;
  return TRUE;
}

BOOL GetClientRect(HWND hwnd, RECT *rc) {
  WND *wnd = WndFromHandle(hwnd);
  if (!wnd || !wnd->widget || !rc)
    return FALSE;
  *rc = RECT{0, 0, wnd->widget->width(), wnd->widget->height()};
  return TRUE;
}

HWND SetFocus(HWND hwnd) {
  HWND previous = GetFocus();
  WND *wnd = WndFromHandle(hwnd);
  if (wnd && wnd->widget) {
    // Focusing a window also activates its top-level window: the window a
    // closed dialog leaves behind gets the keyboard back also where no
    // window manager hands it over. A window that counts as active through
    // a dialog it owns does not ask again by itself, so the request goes to
    // its platform window directly.
    QWidget *top = wnd->widget->window();
    QWidget *modal = QApplication::activeModalWidget();
    if (top->isVisible() && !top->isMinimized() && top->windowHandle() &&
        QApplication::activeWindow() != top && (!modal || modal == top))
      top->windowHandle()->requestActivate();
    wnd->widget->setFocus(Qt::OtherFocusReason);
  }
  return previous;
}

HWND GetFocus() {
  QWidget *focus = QApplication::focusWidget();
  return WindowOfWidget(focus);
}
