// The association profile: one section per document extension, keys Prog0,
// Prog1, ... holding the remembered programs in their order.
#include "pelmor.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

char szProfileFile[11] = "pelmor.ini";

// Key positions are 16-bit signed numbers: "Prog32767" is the last key.
static const int kLastPosition = 32767;

// The read loop of SetDocument: Prog0, Prog1, ... up to the first missing
// key or the first value beginning with '+' (the default of a missing key).
void LoadProgramList(HWND hWnd) {
  std::vector<char> szBuffer(MAX_PATH_BUF);
  char szKey[10];
  for (int i = 0; i <= kLastPosition; i++) {
    snprintf(szKey, sizeof szKey, "Prog%d", i);
    GetPrivateProfileString(szExt, szKey, "+", szBuffer.data(),
                            static_cast<int>(szBuffer.size()), szProfileFile);
    if (szBuffer[0] == '+')
      break;
    SendDlgItemMessage(hWnd, ID_PROGRAM_LIST, LB_ADDSTRING, 0,
                       reinterpret_cast<LPARAM>(szBuffer.data()));
  }
}

// A value is read back without its surrounding blanks and without one pair
// of matching quotes; a program text that would lose either is written in
// double quotes, so that it reads back exactly.
static std::string StoredValue(const char *szProg) {
  size_t n = strlen(szProg);
  bool bBlankEnds =
      n > 0 && (strchr(" \t", szProg[0]) || strchr(" \t", szProg[n - 1]));
  bool bQuoted = n >= 2 && (szProg[0] == '"' || szProg[0] == '\'') &&
                 szProg[n - 1] == szProg[0];
  if (bBlankEnds || bQuoted)
    return std::string("\"") + szProg + "\"";
  return szProg;
}

// Replaces the section of the current extension with the list as it stands,
// in one write of the store, so that no moment exists at which a crash or
// another instance leaves the list gone or mixed. An empty list removes the
// section.
void WriteProfile(HWND hWnd) {
  HWND hList = GetDlgItem(hWnd, ID_PROGRAM_LIST);
  int nCount = static_cast<short>(SendMessage(hList, LB_GETCOUNT, 0, 0));
  if (nCount <= 0) {
    WritePrivateProfileString(szExt, nullptr, nullptr, szProfileFile);
    return;
  }
  std::string keys;
  std::vector<char> szProg;
  char szKey[10];
  for (int i = 0; i < nCount; i++) {
    LRESULT len = SendMessage(hList, LB_GETTEXTLEN, i, 0);
    szProg.assign(len > 0 ? len + 1 : 1, '\0');
    SendMessage(hList, LB_GETTEXT, i, reinterpret_cast<LPARAM>(szProg.data()));
    snprintf(szKey, sizeof szKey, "Prog%d", i);
    keys += szKey;
    keys += '=';
    keys += StoredValue(szProg.data());
    keys += '\0';
  }
  keys += '\0';
  WritePrivateProfileSection(szExt, keys.data(), szProfileFile);
}
