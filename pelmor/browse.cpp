// Browsing for a document through the open-file dialog, and for a program
// through the program chooser.
#include "pelmor.h"
#include "winutil.h"

#include <algorithm>
#include <vector>

// A field's whole text in a buffer that also holds any chosen path.
static std::vector<char> FieldBuffer(HWND hWnd, int id) {
  HWND hField = GetDlgItem(hWnd, id);
  int nLen = GetWindowTextLength(hField);
  std::vector<char> szFile(std::max(MAX_PATH_BUF, nLen + 1), '\0');
  GetWindowText(hField, szFile.data(), nLen + 1);
  return szFile;
}

void BrowseDocument(HWND hWnd) {
  std::vector<char> szFile = FieldBuffer(hWnd, ID_DOCUMENT);
  // The dialog opens where the current document lies.
  SetCwdFromFile(szFile.data());
  if (Get_In_File(hWnd, IDS_FILTER_DOCUMENTS, "Select Document", szFile.data()))
    SetDocument(hWnd, szFile.data());
  SetFocus(GetDlgItem(hWnd, ID_PROGRAM_LIST));
}

void BrowseProgram(HWND hWnd) {
  std::vector<char> szFile = FieldBuffer(hWnd, ID_PROGRAM);
  // The chooser's "Other File…" opens on the program the text starts (its
  // first word when it carries arguments), not on the whole text.
  std::vector<char> szPath(szFile.size(), '\0');
  UINT cch = GetProgramPath(szFile.data(), szPath.data(),
                            static_cast<UINT>(szPath.size()));
  if (cch > 0 && cch < szPath.size())
    szFile = szPath;
  SetCwdFromFile(szFile.data());
  // The programs registered for the document's type come first.
  std::vector<char> szDoc = FieldBuffer(hWnd, ID_DOCUMENT);
  if (Get_Program(hWnd, IDS_FILTER_PROGRAMS, "Select Program", szDoc.data(),
                  szFile.data())) {
    // The chosen program is shown, not added: no entry stands for it, and
    // Delete and To Top keep the state the old selection gave them.
    SetDlgItemText(hWnd, ID_PROGRAM, szFile.data());
    SetButtons(hWnd);
    SendDlgItemMessage(hWnd, ID_PROGRAM_LIST, LB_SETCURSEL,
                       static_cast<WPARAM>(-1), 0);
  }
  SetFocus(GetDlgItem(hWnd, ID_PROGRAM_LIST));
}
