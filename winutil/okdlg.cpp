// The dialog procedure of dialogs whose only action is to close.
#include "winutil.h"

#include "dialog.h"

BOOL OKDLGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_INITDIALOG:
    // TRUE: the focus goes to the first control with a tab stop, OK.
    return TRUE;
  case WM_COMMAND: {
    int id = UnpackCommand(wParam, lParam).id;
    if (id != IDOK && id != IDCANCEL)
      return FALSE;
    EndDialog(hDlg, 0);
    return TRUE;
  }
  default:
    return FALSE;
  }
}
