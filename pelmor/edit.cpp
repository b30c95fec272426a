// Program list editing: Add, Delete and To Top. Each checks its own
// precondition, since an accelerator sends the command also while its button
// is disabled; each ends with the focus on the program list.
#include "pelmor.h"

#include <cstring>
#include <vector>

static void FocusList(HWND hWnd) {
  SetFocus(GetDlgItem(hWnd, ID_PROGRAM_LIST));
}

static void AfterEdit(HWND hWnd) {
  SelChange(hWnd);
  SetButtons(hWnd);
  WriteProfile(hWnd);
}

void AddProgram(HWND hWnd) {
  HWND hList = GetDlgItem(hWnd, ID_PROGRAM_LIST);
  int nLen = GetWindowTextLength(GetDlgItem(hWnd, ID_PROGRAM));
  // Only a document with an extension (more than the dot) has a section; one
  // whose name the profile cannot hold (a ']' or a line break) has none.
  if (nLen > 0 && strlen(szExt) >= 2 && !strpbrk(szExt, "]\r\n")) {
    std::vector<char> szProg(nLen + 1);
    GetDlgItemText(hWnd, ID_PROGRAM, szProg.data(), nLen + 1);
    // A program text with a line break cannot be stored: refused like a
    // program already listed, so the list never holds what the file cannot.
    if (strpbrk(szProg.data(), "\r\n")) {
      FocusList(hWnd);
      return;
    }
    // Refuse only an entry equal to the program, letter case ignored: on
    // this platform /usr/bin/vi is not /usr/bin/vim.
    if (SendMessage(hList, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                    reinterpret_cast<LPARAM>(szProg.data())) == LB_ERR) {
      LRESULT p = SendMessage(hList, LB_ADDSTRING, 0,
                              reinterpret_cast<LPARAM>(szProg.data()));
      SendMessage(hList, LB_SETITEMDATA, p, 0);
      SendMessage(hList, LB_SETCURSEL, p, 0);
      AfterEdit(hWnd);
    }
  }
  FocusList(hWnd);
}

void DeleteProgram(HWND hWnd) {
  HWND hList = GetDlgItem(hWnd, ID_PROGRAM_LIST);
  int s = static_cast<int>(SendMessage(hList, LB_GETCURSEL, 0, 0));
  if (s != -1) {
    int n = static_cast<int>(SendMessage(hList, LB_DELETESTRING, s, 0));
    if (n - 1 >= s)
      SendMessage(hList, LB_SETCURSEL, s, 0);
    else if (s > 0)
      SendMessage(hList, LB_SETCURSEL, s - 1, 0);
    AfterEdit(hWnd);
  }
  FocusList(hWnd);
}

void MoveProgramToTop(HWND hWnd) {
  HWND hList = GetDlgItem(hWnd, ID_PROGRAM_LIST);
  int s = static_cast<int>(SendMessage(hList, LB_GETCURSEL, 0, 0));
  if (s > 0) {
    LRESULT len = SendMessage(hList, LB_GETTEXTLEN, s, 0);
    std::vector<char> szProg(len > 0 ? len + 1 : 1, '\0');
    SendMessage(hList, LB_GETTEXT, s, reinterpret_cast<LPARAM>(szProg.data()));
    SendMessage(hList, LB_DELETESTRING, s, 0);
    SendMessage(hList, LB_INSERTSTRING, 0,
                reinterpret_cast<LPARAM>(szProg.data()));
    SendMessage(hList, LB_SETITEMDATA, 0, 0);
    SendMessage(hList, LB_SETCURSEL, 0, 0);
    AfterEdit(hWnd);
  }
  FocusList(hWnd);
}
