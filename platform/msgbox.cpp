// Message boxes over QMessageBox. A message box is modal: its owner's
// top-level window is disabled until the box is closed, and the box runs its
// own loop, so the owner's accelerators do not apply meanwhile.
#include "msgbox.h"
#include "wnd.h"

#include <QMessageBox>

namespace {

HWND TopLevel(HWND hwnd) {
  while (GetParent(hwnd))
    hwnd = GetParent(hwnd);
  return hwnd;
}

QMessageBox::Icon IconOf(UINT uType) {
  switch (uType & 0xF0) {
  case MB_ICONSTOP:
    return QMessageBox::Critical;
  case MB_ICONEXCLAMATION:
    return QMessageBox::Warning;
  case MB_ICONINFORMATION:
    return QMessageBox::Information;
  default:
    return QMessageBox::NoIcon;
  }
}

} // namespace

int MessageBox(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType) {
  HWND owner = IsWindow(hWnd) ? TopLevel(hWnd) : nullptr;
  QWidget *ownerWidget = ParentWidget(owner);
  QMessageBox box(IconOf(uType),
                  QString::fromUtf8(lpCaption ? lpCaption : "Error"),
                  DisplayText(QByteArray(lpText ? lpText : "")),
                  QMessageBox::Ok, ownerWidget);
  box.setWindowModality(Qt::ApplicationModal);
  box.setTextInteractionFlags(Qt::TextSelectableByMouse);
  // Disabling the owner disables the windows it owns too: the box is
  // enabled again.
  bool reenableOwner = owner && !EnableWindow(owner, FALSE);
  box.setEnabled(true);
  box.exec();
  // The owner comes back before the box goes, so that it is the window
  // that becomes active again.
  if (reenableOwner && IsWindow(owner))
    EnableWindow(owner, TRUE);
  return IDOK;
}
