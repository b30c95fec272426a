// Drawing of the program list: each entry shows its program's icon and file
// title. The icon is determined once, at the entry's first drawing, and kept
// in the entry's item data until the entry goes.
#include "pelmor.h"
#include "winclass.h"

#include <cstring>
#include <vector>

void MainWindow::MeasureItem(MEASUREITEMSTRUCT *ms) {
  // The list box asks while it is being created, before its handle is
  // known; the width is not used by a list of fixed item height.
  RECT rc{0, 0, 0, 0};
  if (hListWindow)
    GetWindowRect(hListWindow, &rc);
  ms->itemWidth = static_cast<UINT>(rc.right - rc.left);
  ms->itemHeight = 40;
}

void MainWindow::DrawItem(const DRAWITEMSTRUCT *ds) {
  if (!(ds->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)))
    return;
  LRESULT len = SendMessage(hListWindow, LB_GETTEXTLEN, ds->itemID, 0);
  std::vector<char> szProg(len > 0 ? len + 1 : 1, '\0');
  SendMessage(hListWindow, LB_GETTEXT, ds->itemID,
              reinterpret_cast<LPARAM>(szProg.data()));

  COLORREF ColBack, ColText;
  if (ds->itemState & ODS_SELECTED) {
    ColBack = GetSysColor(COLOR_HIGHLIGHT);
    ColText = GetSysColor(COLOR_HIGHLIGHTTEXT);
  } else {
    ColBack = GetSysColor(COLOR_WINDOW);
    ColText = GetSysColor(COLOR_WINDOWTEXT);
  }
  HBRUSH hBr = CreateSolidBrush(ColBack);
  FillRect(ds->hDC, &ds->rcItem, hBr);
  DeleteObject(hBr);

  HICON hIcon = reinterpret_cast<HICON>(
      SendMessage(hListWindow, LB_GETITEMDATA, ds->itemID, 0));
  if (!hIcon) {
    // The program the launch would start, not the whole text: an entry
    // such as "mousepad --disable-server" names mousepad.
    std::vector<char> szPath(MAX_PATH_BUF, '\0');
    UINT cch = GetProgramPath(szProg.data(), szPath.data(),
                              static_cast<UINT>(szPath.size()));
    if (cch > 0 && cch < szPath.size()) {
      hIcon = ExtractIcon(Main::hInstance, szPath.data(), 0);
      if (hIcon == reinterpret_cast<HICON>(1))
        hIcon = hiDos;
      else if (!hIcon)
        hIcon = hiWin;
    } else {
      hIcon = hiNotFound;
    }
    SendMessage(hListWindow, LB_SETITEMDATA, ds->itemID,
                reinterpret_cast<LPARAM>(hIcon));
  }
  DrawIcon(ds->hDC, 4, ds->rcItem.top + 4, hIcon);

  SetBkMode(ds->hDC, TRANSPARENT);
  SetTextColor(ds->hDC, ColText);
  std::vector<char> szTitle(szProg.size());
  if (GetFileTitle(
          szProg.data(), szTitle.data(),
          static_cast<WORD>(std::min<size_t>(szTitle.size(), 0xFFFF))) == 0)
    strcpy(szProg.data(), szTitle.data());
  int y = static_cast<int>((ds->rcItem.top + 20) - 4.0 * dHc);
  TextOut(ds->hDC, 48, y, szProg.data(),
          static_cast<int>(strlen(szProg.data())));
}

void MainWindow::DeleteItem(const DELETEITEMSTRUCT *ds) {
  HICON hIcon = reinterpret_cast<HICON>(
      SendMessage(hListWindow, LB_GETITEMDATA, ds->itemID, 0));
  if (hIcon && hIcon != hiDos && hIcon != hiWin && hIcon != hiNotFound)
    DestroyIcon(hIcon);
  SendMessage(hListWindow, LB_SETITEMDATA, ds->itemID, 0);
}
