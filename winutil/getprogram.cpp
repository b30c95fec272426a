// The program chooser, with the file types of its "Other File…" dialog taken
// from the string table.
#include "winutil.h"

#include "filterstr.h"
#include "progdlg.h"
#include "resource.h"
#include "window.h"

#include <cstring>

int Get_Program(HWND hWnd, UINT Filter, LPCSTR Caption, LPCSTR Document,
                LPSTR FName) {
  char szFilter[256];
  HINSTANCE hInstance =
      reinterpret_cast<HINSTANCE>(GetWindowLongPtr(hWnd, GWLP_HINSTANCE));
  UINT cbString = LoadString(hInstance, Filter, szFilter, sizeof szFilter);
  if (cbString == 0)
    return 0;
  FilterToPairs(szFilter, cbString);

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
