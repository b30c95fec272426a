// Placeholder until the desktop's programs land.
#include "appinfo.h"

std::vector<std::string> GetDocumentPrograms(LPCSTR) { return {}; }

UINT GetProgramDisplayName(LPCSTR lpszProgram, LPSTR lpszName, UINT cch) {
  if (!lpszName || !cch)
    return 0;
  lpszName[0] = '\0';
  (void)lpszProgram;
  return 0;
}
