// The launch: OK starts the program with the document in the document's
// folder, then closes or minimises the window; Cancel closes; Minimize
// toggles the check box that chooses between the two.
#include "pelmor.h"
#include "winutil.h"

#include <string>
#include <vector>

static std::string FieldText(HWND hWnd, int id) {
  int nLen = GetWindowTextLength(GetDlgItem(hWnd, id));
  std::vector<char> szBuff(nLen + 1, '\0');
  GetDlgItemText(hWnd, id, szBuff.data(), nLen + 1);
  return szBuff.data();
}

void LaunchProgram(HWND hWnd) {
  if (!IsWindowEnabled(GetDlgItem(hWnd, IDOK))) {
    SetFocus(GetDlgItem(hWnd, ID_PROGRAM_LIST));
    return;
  }
  std::string szProgram = FieldText(hWnd, ID_PROGRAM);
  std::string szDocument = FieldText(hWnd, ID_DOCUMENT);
  // The command line is what diagnostics show; the start itself carries
  // program and document apart, so the document stays one argument.
  std::string szLine = szProgram + " " + szDocument;
  SetCwdFromFile(szDocument.c_str());
  HCURSOR hcurSave = SetCursor(LoadCursor(nullptr, IDC_WAIT));
  WinExec(szLine.c_str(), szProgram.c_str(), szDocument.c_str(), SW_SHOW);
  SetCursor(hcurSave);
  if (IsDlgButtonChecked(hWnd, ID_MINIMIZE))
    ShowWindow(hWnd, SW_MINIMIZE);
  else
    SendMessage(hWnd, WM_CLOSE, 0, 0);
}

void CancelLaunch(HWND hWnd) { SendMessage(hWnd, WM_CLOSE, 0, 0); }

void ToggleMinimize(HWND hWnd) {
  CheckDlgButton(hWnd, ID_MINIMIZE,
                 IsDlgButtonChecked(hWnd, ID_MINIMIZE) ? 0 : 1);
  SetFocus(GetDlgItem(hWnd, ID_PROGRAM_LIST));
}
