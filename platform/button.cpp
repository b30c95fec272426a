// The "button" class: QPushButton for push buttons, a QCheckBox that never
// changes its own state for the plain check box.
#include "button.h"
#include "wnd.h"

#include <QCheckBox>
#include <QKeySequence>
#include <QPushButton>

namespace {

// A plain (not automatic) check box: a click only tells the owner; the
// program sets the mark.
class PlainCheckBox : public QCheckBox {
public:
  using QCheckBox::QCheckBox;

protected:
  void nextCheckState() override {}
};

void SetButtonText(QAbstractButton *button, const QByteArray &text) {
  button->setProperty(kRawTextProperty, text);
  button->setText(DisplayText(text));
  // The '&' underlines the letter; the keys themselves come from the
  // program's accelerator table, not from Alt shortcuts of the buttons.
  button->setShortcut(QKeySequence());
}

QAbstractButton *CreateButtonWidget(HWND hwnd, const CREATESTRUCT *cs) {
  QWidget *parent = ParentWidget(cs->hwndParent);
  QAbstractButton *button;
  if ((cs->style & BS_TYPEMASK) == BS_CHECKBOX) {
    button = new PlainCheckBox(parent);
  } else {
    auto *push = new QPushButton(parent);
    push->setAutoDefault(false);
    push->setDefault((cs->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
    button = push;
  }
  SetButtonText(button, QByteArray(cs->lpszName ? cs->lpszName : ""));
  QObject::connect(button, &QAbstractButton::clicked, button,
                   [hwnd] { NotifyOwner(hwnd, BN_CLICKED); });
  return button;
}

LRESULT ButtonWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  WND *wnd = WndFromHandle(hwnd);
  auto *button =
      wnd ? qobject_cast<QAbstractButton *>(wnd->widget.data()) : nullptr;
  switch (msg) {
  case WM_NCCREATE:
    AttachWidget(hwnd,
                 CreateButtonWidget(
                     hwnd, reinterpret_cast<const CREATESTRUCT *>(lParam)));
    AskOwnerForColors(hwnd, CTLCOLOR_BTN);
    return TRUE;
  case BM_GETCHECK:
    return button && button->isChecked() ? BST_CHECKED : BST_UNCHECKED;
  case BM_SETCHECK:
    if (button && button->isCheckable())
      button->setChecked(wParam == BST_CHECKED);
    return 0;
  case WM_SETTEXT:
    if (button)
      SetButtonText(
          button,
          QByteArray(lParam ? reinterpret_cast<const char *>(lParam) : ""));
    return TRUE;
  case WM_GETTEXT:
    return CopyTextOut(button ? button->property(kRawTextProperty).toByteArray()
                              : QByteArray(),
                       reinterpret_cast<LPSTR>(lParam),
                       static_cast<int>(wParam));
  case WM_GETTEXTLENGTH:
    return button ? button->property(kRawTextProperty).toByteArray().size() : 0;
  default:
    return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

} // namespace

void RegisterButtonClass() { EnsureBuiltinClass("button", ButtonWndProc); }

BOOL CheckDlgButton(HWND hDlg, int id, UINT check) {
  SendDlgItemMessage(hDlg, id, BM_SETCHECK, check, 0);
  return TRUE;
}

UINT IsDlgButtonChecked(HWND hDlg, int id) {
  return static_cast<UINT>(SendDlgItemMessage(hDlg, id, BM_GETCHECK, 0, 0));
}
