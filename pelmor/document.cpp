// Document selection: the current document, its extension, its program list
// and the state of the buttons that follows from them.
#include "pelmor.h"

#include <cstring>
#include <string>
#include <vector>

char szExt[EXT_BUF];

static bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Bytes of the UTF-8 character that starts with c (1 for a stray byte).
static int CharBytes(unsigned char c) {
  if (c >= 0xF0 && c < 0xF8)
    return 4;
  if (c >= 0xE0)
    return c < 0xF0 ? 3 : 1;
  if (c >= 0xC0)
    return 2;
  return 1;
}

// The extension of a path: from the last dot of its last component, at most
// four characters, the dot included. Both '/' and '\' separate components,
// and a leading drive letter and colon end one; the whole path counts.
void ExtensionOf(const char *szPath, char *szExtOut) {
  szExtOut[0] = '\0';
  while (IsBlank(*szPath))
    szPath++;
  const char *pName = szPath;
  if (((szPath[0] >= 'A' && szPath[0] <= 'Z') ||
       (szPath[0] >= 'a' && szPath[0] <= 'z')) &&
      szPath[1] == ':')
    pName = szPath + 2;
  for (const char *p = pName; *p; p++)
    if (*p == '/' || *p == '\\')
      pName = p + 1;
  if (strcmp(pName, ".") == 0 || strcmp(pName, "..") == 0)
    return;
  const char *pDot = strrchr(pName, '.');
  if (!pDot)
    return;
  // Cut to four characters, never inside a multi-byte character.
  const char *pEnd = pDot;
  for (int n = 0; n < EXT_CHARS && *pEnd; n++) {
    int len = CharBytes(static_cast<unsigned char>(*pEnd));
    int have = 1;
    while (have < len && pEnd[have] &&
           (static_cast<unsigned char>(pEnd[have]) & 0xC0) == 0x80)
      have++;
    pEnd += have < len ? 1 : len;
  }
  memcpy(szExtOut, pDot, pEnd - pDot);
  szExtOut[pEnd - pDot] = '\0';
}

// The text of a list entry, however long.
static std::vector<char> ListText(HWND hList, int i) {
  LRESULT len = SendMessage(hList, LB_GETTEXTLEN, i, 0);
  std::vector<char> text(len > 0 ? len + 1 : 1, '\0');
  if (len > 0)
    SendMessage(hList, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text.data()));
  return text;
}

std::vector<std::string> ListEntries(HWND hList) {
  std::vector<std::string> entries;
  LRESULT n = SendMessage(hList, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < n; i++)
    entries.emplace_back(ListText(hList, static_cast<int>(i)).data());
  return entries;
}

static std::string FieldText(HWND hWnd, int id) {
  int nLen = GetWindowTextLength(GetDlgItem(hWnd, id));
  std::vector<char> szText(nLen + 1, '\0');
  GetDlgItemText(hWnd, id, szText.data(), nLen + 1);
  return szText.data();
}

BOOL bSuggested;

// The desktop's programs for the current document. The document's type is
// guessed once per document (the desktop's entries are indexed once per
// process anyway), so showing the list again on activation costs nothing.
static std::string szSuggestedFor;
static bool bSuggestionsKnown;
static std::vector<std::string> suggestions;

const std::vector<std::string> &DocumentSuggestions(const char *szDoc) {
  if (!bSuggestionsKnown || szSuggestedFor != szDoc) {
    suggestions =
        szDoc[0] ? GetDocumentPrograms(szDoc) : std::vector<std::string>{};
    szSuggestedFor = szDoc;
    bSuggestionsKnown = true;
  }
  return suggestions;
}

// Shows entries, the stored list's or the suggestions, with position sel
// selected. Entries already shown the same way keep their icons; a change
// between the two ways shows every entry afresh, so that each is drawn the
// new way.
static void ShowEntries(HWND hWnd, const std::vector<std::string> &list,
                        int sel, BOOL suggested) {
  HWND hList = GetDlgItem(hWnd, ID_PROGRAM_LIST);
  if (bSuggested != suggested || ListEntries(hList) != list) {
    SendMessage(hList, LB_RESETCONTENT, 0, 0);
    for (const std::string &prog : list)
      SendMessage(hList, LB_ADDSTRING, 0,
                  reinterpret_cast<LPARAM>(prog.c_str()));
  }
  bSuggested = suggested;
  SendMessage(hList, LB_SETCURSEL, static_cast<WPARAM>(sel), 0);
}

void ShowProgramList(HWND hWnd, const std::vector<std::string> &list, int sel) {
  if (list.empty()) {
    const std::vector<std::string> &offered =
        DocumentSuggestions(FieldText(hWnd, ID_DOCUMENT).c_str());
    if (!offered.empty()) {
      ShowEntries(hWnd, offered, 0, TRUE);
      return;
    }
  }
  ShowEntries(hWnd, list, sel, FALSE);
}

void ShowStoredList(HWND hWnd) {
  HWND hList = GetDlgItem(hWnd, ID_PROGRAM_LIST);
  std::vector<std::string> shown = ListEntries(hList);
  std::vector<std::string> stored = ReadProgramList();
  int cur = static_cast<int>(SendMessage(hList, LB_GETCURSEL, 0, 0));
  // A browsed program stays in the program field while nothing is selected.
  bool browsed =
      cur < 0 && GetWindowTextLength(GetDlgItem(hWnd, ID_PROGRAM)) > 0;
  if (stored.empty()) {
    const std::vector<std::string> &offered =
        DocumentSuggestions(FieldText(hWnd, ID_DOCUMENT).c_str());
    if (!offered.empty()) {
      if (bSuggested && shown == offered)
        return;
      int sel = browsed ? -1 : 0;
      ShowEntries(hWnd, offered, sel, TRUE);
      if (sel >= 0 || cur >= 0)
        SelChange(hWnd);
      SetButtons(hWnd);
      return;
    }
  }
  int n = static_cast<int>(stored.size());
  int sel = -1;
  if (cur >= 0 && cur < static_cast<int>(shown.size())) {
    // The same entry: the same text, and the same one of its kind.
    int occurrence = 0;
    for (int i = 0; i < cur; i++)
      occurrence += shown[i] == shown[cur];
    for (int i = 0; i < n && sel < 0; i++)
      if (stored[i] == shown[cur] && occurrence-- == 0)
        sel = i;
    // A suggestion's place says nothing about the stored list: its first
    // entry is offered, as for a document just chosen.
    if (sel < 0)
      sel = bSuggested ? (n > 0 ? 0 : -1) : (cur < n ? cur : n - 1);
  } else if (n > 0 && !browsed) {
    sel = 0;
  }
  if (!bSuggested && stored == shown && sel == cur)
    return;
  ShowEntries(hWnd, stored, sel, FALSE);
  if (sel >= 0 || cur >= 0)
    SelChange(hWnd);
  SetButtons(hWnd);
}

// When no programs are stored for the extension, the list offers the
// desktop's programs for the document, the desktop's default selected, so
// that OK starts it. Nothing is stored until the user adds one.
void SetDocument(HWND hWnd, const char *szDoc) {
  bSuggestionsKnown = false;
  if (szDoc[0])
    ExtensionOf(szDoc, szExt);
  else
    szExt[0] = '\0';
  HWND hList = GetDlgItem(hWnd, ID_PROGRAM_LIST);
  SendMessage(hList, LB_RESETCONTENT, 0, 0);
  bSuggested = FALSE;
  LoadProgramList(hWnd);
  if (static_cast<LONG>(SendMessage(hList, LB_GETCOUNT, 0, 0)) > 0) {
    SendMessage(hList, LB_SETCURSEL, 0, 0);
  } else if (szDoc[0]) {
    const std::vector<std::string> &offered = DocumentSuggestions(szDoc);
    if (!offered.empty())
      ShowEntries(hWnd, offered, 0, TRUE);
  }
  SetDlgItemText(hWnd, ID_DOCUMENT, szDoc);
  SelChange(hWnd);
  SetButtons(hWnd);
}

void SelChange(HWND hWnd) {
  HWND hList = GetDlgItem(hWnd, ID_PROGRAM_LIST);
  int iSel = static_cast<int>(SendMessage(hList, LB_GETCURSEL, 0, 0));
  if (iSel == -1) {
    SetDlgItemText(hWnd, ID_PROGRAM, "");
    return;
  }
  SetDlgItemText(hWnd, ID_PROGRAM, ListText(hList, iSel).data());
}

void SetButtons(HWND hWnd) {
  int iSel = static_cast<int>(
      SendDlgItemMessage(hWnd, ID_PROGRAM_LIST, LB_GETCURSEL, 0, 0));
  // Delete has nothing to remove from a suggestion; To Top stores it first.
  EnableWindow(GetDlgItem(hWnd, ID_DELETE), iSel != -1 && !bSuggested);
  EnableWindow(GetDlgItem(hWnd, ID_TO_TOP), iSel != -1);
  BOOL bLaunch = GetWindowTextLength(GetDlgItem(hWnd, ID_PROGRAM)) > 0 &&
                 GetWindowTextLength(GetDlgItem(hWnd, ID_DOCUMENT)) > 0;
  EnableWindow(GetDlgItem(hWnd, IDOK), bLaunch);
  EnableWindow(GetDlgItem(hWnd, ID_ADD), bLaunch);
}

LRESULT ProgramListNotify(HWND hWnd, UINT wCode, WPARAM wParam, LPARAM lParam) {
  switch (wCode) {
  case LBN_SELCHANGE:
    SelChange(hWnd);
    SetButtons(hWnd);
    return 0;
  case LBN_DBLCLK:
    // A double click is the OK command, with OK's own test.
    SendCommand(hWnd, IDOK, 0, nullptr);
    return 0;
  default:
    return DefWindowProc(hWnd, WM_COMMAND, wParam, lParam);
  }
}
