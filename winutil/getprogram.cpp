// The program chooser, with the file types of its "Other File…" dialog taken
// from the string table.
#include "winutil.h"

#include "filterstr.h"
#include "progdlg.h"

int Get_Program(HWND hWnd, UINT Filter, LPCSTR Caption, LPCSTR Document,
                LPSTR FName) {
  char szFilter[256];
  if (!LoadFilterPairs(hWnd, Filter, szFilter, sizeof szFilter))
    return 0;

  CHOOSEPROGRAM cp{};
  cp.hwndOwner = hWnd;
  cp.lpstrDocument = Document;
  cp.lpstrFilter = szFilter;
  cp.lpstrFile = FName;
  // FName holds MAX_PATH_BUF bytes; a longer choice is refused, FName kept.
  cp.nMaxFile = MAX_PATH_BUF;
  cp.lpstrTitle = Caption;
  return ChooseProgram(&cp) ? 1 : 0;
}
