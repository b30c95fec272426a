// Modal dialogs: the built-in dialog class, whose widget is a modal QDialog,
// its default handling of keys and Close, and DialogBox's own loop.
#include "dialog.h"

#include "button.h"
#include "gdi.h"
#include "wnd.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QEventLoop>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPointer>

#include <strings.h>

namespace {

const char *const kDialogClass = "#32770";

// What a running dialog keeps besides its widgets. It lives in DialogBox's
// frame, which outlasts the dialog window.
struct DialogState {
  DLGPROC proc = nullptr;
  bool ended = false;
  int result = -1;
  QEventLoop *loop = nullptr;
};

bool IsClass(const WND *wnd, const char *name) {
  return wnd && wnd->cls && strcasecmp(wnd->cls->name.c_str(), name) == 0;
}

bool IsPushButton(HWND hwnd) {
  WND *wnd = WndFromHandle(hwnd);
  if (!IsClass(wnd, "button"))
    return false;
  DWORD type = wnd->style & BS_TYPEMASK;
  return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
}

HWND DefaultPushButton(HWND hDlg) {
  WND *dlg = WndFromHandle(hDlg);
  if (!dlg)
    return nullptr;
  for (HWND child : dlg->children) {
    WND *c = WndFromHandle(child);
    if (IsClass(c, "button") && (c->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
      return child;
  }
  return nullptr;
}

HWND FirstTabStop(HWND hDlg) {
  WND *dlg = WndFromHandle(hDlg);
  if (!dlg)
    return nullptr;
  for (HWND child : dlg->children) {
    WND *c = WndFromHandle(child);
    if (c && (c->style & WS_TABSTOP) && c->widget && c->widget->isEnabled())
      return child;
  }
  return nullptr;
}

// Return presses the focused push button, or else the default one; with
// neither it means IDOK. A disabled button is not pressed.
void PressDefault(HWND hDlg) {
  HWND button = GetFocus();
  if (!IsPushButton(button) || GetParent(button) != hDlg)
    button = DefaultPushButton(hDlg);
  if (button && !IsWindowEnabled(button))
    return;
  SendCommand(hDlg, button ? GetDlgCtrlID(button) : IDOK, BN_CLICKED, button);
}

void Cancel(HWND hDlg) {
  SendCommand(hDlg, IDCANCEL, BN_CLICKED, GetDlgItem(hDlg, IDCANCEL));
}

// The dialog window. Qt's own accept, reject and close would hide the
// window behind the procedure's back; they are routed to it as commands.
class DialogWidget : public QDialog {
public:
  DialogWidget(HWND hwnd, DialogState *state, QWidget *parent)
      : QDialog(parent), hwnd_(hwnd), state_(state) {}

  DialogState *state() const { return state_; }
  void forgetState() { state_ = nullptr; }

  void accept() override {
    if (IsWindow(hwnd_))
      PressDefault(hwnd_);
  }
  void reject() override {
    if (IsWindow(hwnd_))
      Cancel(hwnd_);
  }

protected:
  void keyPressEvent(QKeyEvent *event) override {
    Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (mods == Qt::NoModifier && IsWindow(hwnd_)) {
      switch (event->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter:
        PressDefault(hwnd_);
        return;
      case Qt::Key_Escape:
        Cancel(hwnd_);
        return;
      default:
        break;
      }
    }
    QDialog::keyPressEvent(event);
  }
  void closeEvent(QCloseEvent *event) override {
    event->ignore();
    if (IsWindow(hwnd_))
      SendMessage(hwnd_, WM_CLOSE, 0, 0);
  }

private:
  HWND hwnd_;
  DialogState *state_;
};

DialogState *StateOf(HWND hDlg) {
  WND *wnd = WndFromHandle(hDlg);
  auto *widget =
      wnd ? dynamic_cast<DialogWidget *>(wnd->widget.data()) : nullptr;
  return widget ? widget->state() : nullptr;
}

QWidget *MakeDialogWidget(HWND hwnd, const CREATESTRUCT *cs) {
  QWidget *owner = ParentWidget(cs->hwndParent);
  auto *widget =
      new DialogWidget(hwnd, static_cast<DialogState *>(cs->lpCreateParams),
                       owner ? owner->window() : nullptr);
  Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint;
  if ((cs->style & WS_CAPTION) == WS_CAPTION)
    flags |= Qt::WindowTitleHint;
  if (cs->style & WS_SYSMENU)
    flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  widget->setWindowFlags(flags);
  // Modal, so that the main loop's keyboard handling stands aside and Qt
  // blocks input to every other window while the dialog runs.
  widget->setWindowModality(Qt::ApplicationModal);
  QByteArray caption(cs->lpszName ? cs->lpszName : "");
  widget->setProperty(kRawTextProperty, caption);
  widget->setWindowTitle(DisplayText(caption));
  return widget;
}

// Messages the dialog procedure left alone.
LRESULT DefDialogHandling(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
  case WM_CLOSE:
    // Close in the system menu means Cancel; the window is destroyed only
    // when DialogBox returns.
    Cancel(hwnd);
    return 0;
  default:
    return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

LRESULT DialogWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    AttachWidget(
        hwnd,
        MakeDialogWidget(hwnd, reinterpret_cast<const CREATESTRUCT *>(lParam)));
    return TRUE;
  }
  BOOL handled = FALSE;
  if (DialogState *state = StateOf(hwnd); state && state->proc)
    handled = state->proc(hwnd, msg, wParam, lParam);
  if (msg == WM_NCDESTROY) {
    // A dialog destroyed while it runs (its owner went away) ends its loop.
    if (DialogState *state = StateOf(hwnd)) {
      state->ended = true;
      if (state->loop)
        state->loop->quit();
      static_cast<DialogWidget *>(WndFromHandle(hwnd)->widget.data())
          ->forgetState();
    }
  }
  return handled ? handled : DefDialogHandling(hwnd, msg, wParam, lParam);
}

struct BaseUnits {
  int cx, cy;
};

// The system font's character height, and the average width of its 52
// letters: that is how Windows measures a dialog in a scalable font. The
// font's nominal average width is weighted toward blanks and narrow
// letters, and texts laid out with it do not fit their controls.
BaseUnits DialogBaseUnits() {
  TEXTMETRIC tm{};
  HDC dc = GetDC(nullptr);
  GetTextMetrics(dc, &tm);
  ReleaseDC(nullptr, dc);
  int letters =
      QFontMetrics(QApplication::font())
          .horizontalAdvance(QStringLiteral(
              "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  return BaseUnits{(letters / 26 + 1) / 2, tm.tmHeight};
}

// Dialog units in pixels, rounded to the nearest pixel.
int UnitsToPixels(int units, int base, int divisor) {
  long long scaled = 2LL * units * base;
  long long half = units < 0 ? -divisor : divisor;
  return static_cast<int>((scaled + half) / (2LL * divisor));
}

// The window a dialog belongs to is its owner's top-level window.
HWND TopLevelOf(HWND hwnd) {
  while (WND *wnd = WndFromHandle(hwnd)) {
    if (!(wnd->style & WS_CHILD) || !wnd->parent)
      return hwnd;
    hwnd = wnd->parent;
  }
  return nullptr;
}

} // namespace

const DialogTemplate *FindDialogTemplate(HINSTANCE, LPCSTR name) {
  if (!name)
    return nullptr;
  for (std::size_t i = 0; i < kProgramDialogCount; ++i)
    if (strcasecmp(kProgramDialogs[i].name, name) == 0)
      return &kProgramDialogs[i];
  return nullptr;
}

int DialogBox(HINSTANCE hInstance, LPCSTR templateName, HWND hwndOwner,
              DLGPROC proc) {
  const DialogTemplate *tpl = FindDialogTemplate(hInstance, templateName);
  if (!tpl)
    return -1;
  EnsureBuiltinClass(kDialogClass, DialogWndProc);

  const BaseUnits base = DialogBaseUnits();
  auto ux = [&](int units) { return UnitsToPixels(units, base.cx, 4); };
  auto uy = [&](int units) { return UnitsToPixels(units, base.cy, 8); };

  // The template places the client area; the window around it is larger by
  // its caption and borders.
  HWND owner = TopLevelOf(hwndOwner);
  QWidget *ownerWidget = ParentWidget(owner);
  QPoint origin =
      ownerWidget ? ownerWidget->mapToGlobal(QPoint(0, 0)) : QPoint(0, 0);
  DWORD style = tpl->style & ~(WS_VISIBLE | WS_CHILD);
  RECT m = NonClientMargins(style);
  DialogState state;
  state.proc = proc;
  HWND hDlg = CreateWindow(
      kDialogClass, tpl->caption, style, origin.x() + ux(tpl->x) - m.left,
      origin.y() + uy(tpl->y) - m.top, ux(tpl->cx) + m.left + m.right,
      uy(tpl->cy) + m.top + m.bottom, owner, nullptr, hInstance, &state);
  if (!hDlg)
    return -1;

  for (std::size_t i = 0; i < tpl->itemCount; ++i) {
    const DialogItemTemplate &item = tpl->items[i];
    HWND control =
        CreateWindow(item.className, item.text, item.style | WS_CHILD,
                     ux(item.x), uy(item.y), ux(item.cx), uy(item.cy), hDlg,
                     ControlIdToMenu(item.id), hInstance, nullptr);
    if (!control) {
      // A dialog whose control cannot be made is not shown at all.
      DestroyWindow(hDlg);
      return -1;
    }
    // Tab visits only the controls with a tab stop, in template order.
    if (QWidget *w = ParentWidget(control); w && !(item.style & WS_TABSTOP))
      w->setFocusPolicy(
          static_cast<Qt::FocusPolicy>(w->focusPolicy() & ~Qt::TabFocus));
  }

  HWND first = FirstTabStop(hDlg);
  if (SendMessage(hDlg, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), 0) &&
      first && IsWindow(first))
    SetFocus(first);

  bool reenableOwner = false;
  if (IsWindow(hDlg) && !state.ended) {
    // Disabling a widget disables its child windows too, and takes the focus
    // off a control it disables: the dialog is enabled again and its
    // control gets the focus back.
    QWidget *dialog = ParentWidget(hDlg);
    QPointer<QWidget> focus = dialog ? dialog->focusWidget() : nullptr;
    reenableOwner = owner && !EnableWindow(owner, FALSE);
    if (dialog)
      dialog->setEnabled(true);
    if (focus && focus->isEnabled())
      focus->setFocus(Qt::OtherFocusReason);
    ShowWindow(hDlg, 1 /* SW_SHOWNORMAL */);
    if (dialog)
      dialog->activateWindow();
    if (IsWindow(hDlg) && !state.ended) {
      QEventLoop loop;
      state.loop = &loop;
      loop.exec();
      state.loop = nullptr;
    }
  }

  // The owner comes back before the dialog goes, so that it is the window
  // that becomes active again.
  if (reenableOwner)
    EnableWindow(owner, TRUE);
  if (IsWindow(hDlg))
    DestroyWindow(hDlg);
  return state.ended ? state.result : -1;
}

BOOL EndDialog(HWND hDlg, int result) {
  DialogState *state = StateOf(hDlg);
  if (!state)
    return FALSE;
  state->ended = true;
  state->result = result;
  if (state->loop)
    state->loop->quit();
  return TRUE;
}
