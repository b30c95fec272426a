// The open-file dialog with its file types taken from the string table.
#include "winutil.h"

#include "commdlg.h"
#include "filterstr.h"
#include "resource.h"
#include "window.h"

#include <algorithm>
#include <cstring>
#include <vector>

void FilterToPairs(LPSTR szFilter, UINT cbString) {
  if (cbString == 0)
    return;
  const char chReplace = szFilter[cbString - 1];
  for (UINT i = 0; szFilter[i] != '\0'; i++)
    if (szFilter[i] == chReplace)
      szFilter[i] = '\0';
}

UINT LoadFilterPairs(HWND hWnd, UINT Filter, LPSTR szFilter, int cbFilter) {
  HINSTANCE hInstance =
      reinterpret_cast<HINSTANCE>(GetWindowLongPtr(hWnd, GWLP_HINSTANCE));
  UINT cbString =
      static_cast<UINT>(LoadString(hInstance, Filter, szFilter, cbFilter));
  FilterToPairs(szFilter, cbString);
  return cbString;
}

int Get_In_File(HWND hWnd, UINT Filter, LPCSTR Caption, LPSTR FName) {
  char szFilter[256];
  // The caller's name may be longer than a path can be; it is shown whole.
  std::vector<char> szFile(
      std::max<std::size_t>(MAX_PATH_BUF, std::strlen(FName) + 1), '\0');
  std::vector<char> szFileTitle(MAX_PATH_BUF, '\0');
  std::strcpy(szFile.data(), FName);

  if (!LoadFilterPairs(hWnd, Filter, szFilter, sizeof szFilter))
    return 0;

  OPENFILENAME ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = hWnd;
  ofn.lpstrFilter = szFilter;
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = szFile.data();
  // FName holds MAX_PATH_BUF bytes, so no chosen path can outgrow it.
  ofn.nMaxFile = MAX_PATH_BUF;
  ofn.lpstrFileTitle = szFileTitle.data();
  ofn.nMaxFileTitle = static_cast<DWORD>(szFileTitle.size());
  ofn.lpstrTitle = Caption;
  // Without OFN_NOCHANGEDIR the chosen file's folder stays current.
  ofn.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
  if (!GetOpenFileName(&ofn))
    return 0;
  std::strcpy(FName, szFile.data());
  return 1;
}
