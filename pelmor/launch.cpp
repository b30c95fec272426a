// The launch: OK starts the program with the document in the document's
// folder, then closes or minimises the window; Cancel closes; Minimize
// toggles the check box that chooses between the two.
#include "pelmor.h"
#include "winutil.h"

#include <cstdio>
#include <string>
#include <vector>

static std::string FieldText(HWND hWnd, int id) {
  int nLen = GetWindowTextLength(GetDlgItem(hWnd, id));
  std::vector<char> szBuff(nLen + 1, '\0');
  GetDlgItemText(hWnd, id, szBuff.data(), nLen + 1);
  return szBuff.data();
}

static void StartFailed(HWND hWnd, const std::string &szLine, DWORD dwError) {
  char szReason[256];
  if (!FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, dwError, 0, szReason,
                     sizeof szReason, nullptr))
    snprintf(szReason, sizeof szReason, "Error %lu",
             static_cast<unsigned long>(dwError));
  std::string text =
      "The program could not be started:\n" + szLine + "\n\n" + szReason + ".";
  MessageBeep(0);
  MessageBox(hWnd, text.c_str(), "Pelmor", MB_OK | MB_ICONSTOP);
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
  UINT uResult =
      WinExec(szLine.c_str(), szProgram.c_str(), szDocument.c_str(), SW_SHOW);
  DWORD dwError = GetLastError();
  SetCursor(hcurSave);
  if (uResult < 32) {
    // Nothing started: the window stays as it is, so the user can pick
    // another program. WinExec has said so on standard error.
    StartFailed(hWnd, szLine, dwError);
    return;
  }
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
