// Drawing of the program list: each entry shows its program's icon and the
// name the desktop gives the program. The icon is determined once, at the
// entry's first drawing, and kept in the entry's item data until the entry
// goes.
#include "pelmor.h"
#include "winclass.h"

#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

// The name shown for a program text: a desktop entry's Name in the user's
// language, else the program's file name (and its arguments). Read once per
// text and process, as the desktop's entries are indexed once per process,
// so that a redraw does not read the entry again.
static const std::string &ProgramName(const char *szProg) {
  static std::unordered_map<std::string, std::string> names;
  auto found = names.find(szProg);
  if (found != names.end())
    return found->second;
  // Shown arguments may be quoted, so a name can outgrow its text.
  std::vector<char> szName(2 * strlen(szProg) + 256);
  UINT cch;
  while ((cch = GetProgramDisplayName(szProg, szName.data(),
                                      static_cast<UINT>(szName.size()))) +
             4 >=
         szName.size())
    szName.resize(2 * szName.size());
  // A text that has no name (the empty text) is shown as it is.
  std::string name = cch > 0 ? szName.data() : szProg;
  return names.emplace(szProg, std::move(name)).first->second;
}

// The colour halfway between two colours: text that reads as greyed on
// either background.
static COLORREF Halfway(COLORREF a, COLORREF b) {
  return RGB(static_cast<BYTE>((GetRValue(a) + GetRValue(b)) / 2),
             static_cast<BYTE>((GetGValue(a) + GetGValue(b)) / 2),
             static_cast<BYTE>((GetBValue(a) + GetBValue(b)) / 2));
}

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
  const std::string &name = ProgramName(szProg.data());
  if (!bSuggested) {
    SetTextColor(ds->hDC, ColText);
    int y = static_cast<int>((ds->rcItem.top + 20) - 4.0 * dHc);
    TextOut(ds->hDC, 48, y, name.c_str(), static_cast<int>(name.size()));
    return;
  }
  // A suggestion of the desktop, not an entry of the user's list: its name
  // greyed above a line that says so, the two lines centred on the entry.
  // The selected one keeps its name readable on the highlight.
  const char *szNote =
      ds->itemID == 0 ? "Suggested: the default" : "Suggested by the desktop";
  SetTextColor(ds->hDC, (ds->itemState & ODS_SELECTED)
                            ? ColText
                            : Halfway(ColText, ColBack));
  int y = static_cast<int>((ds->rcItem.top + 20) - 8.0 * dHc);
  TextOut(ds->hDC, 48, y, name.c_str(), static_cast<int>(name.size()));
  SetTextColor(ds->hDC, Halfway(ColText, ColBack));
  TextOut(ds->hDC, 48, ds->rcItem.top + 20, szNote,
          static_cast<int>(strlen(szNote)));
}

void MainWindow::DeleteItem(const DELETEITEMSTRUCT *ds) {
  HICON hIcon = reinterpret_cast<HICON>(
      SendMessage(hListWindow, LB_GETITEMDATA, ds->itemID, 0));
  if (hIcon && hIcon != hiDos && hIcon != hiWin && hIcon != hiNotFound)
    DestroyIcon(hIcon);
  SendMessage(hListWindow, LB_SETITEMDATA, ds->itemID, 0);
}
