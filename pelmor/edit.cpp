// Program list editing: Add, Delete and To Top. Each checks its own
// precondition, since an accelerator sends the command also while its button
// is disabled; each ends with the focus on the program list.
//
// An edit is applied to the list as stored, not to the window's copy, which
// another window may have made stale (see the rules in profile.cpp); the
// window then shows the stored result.
//
// While the list shows the desktop's suggestions (the stored list is empty),
// Add and To Top store the program as the first entry, and Delete does
// nothing: a suggestion is not stored.
#include "pelmor.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

static void FocusList(HWND hWnd) {
  SetFocus(GetDlgItem(hWnd, ID_PROGRAM_LIST));
}

// The text of the selected entry and which of the entries of that text it
// is; -1 when nothing is selected.
static int SelectedEntry(HWND hList, std::string *text, long *occurrence) {
  int s = static_cast<int>(SendMessage(hList, LB_GETCURSEL, 0, 0));
  if (s < 0)
    return -1;
  std::vector<std::string> shown = ListEntries(hList);
  if (static_cast<size_t>(s) >= shown.size())
    return -1;
  *text = shown[s];
  *occurrence = 0;
  for (int i = 0; i < s; i++)
    if (shown[i] == *text)
      ++*occurrence;
  return s;
}

// A save that failed is shown: the stored list again, a beep, and a box
// naming the file and the reason. The store has said the same on standard
// error.
static void SaveFailed(HWND hWnd) {
  DWORD dwError = GetLastError();
  ShowStoredList(hWnd);
  char szReason[256];
  if (!FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, dwError, 0, szReason,
                     sizeof szReason, nullptr))
    snprintf(szReason, sizeof szReason, "Error %lu",
             static_cast<unsigned long>(dwError));
  std::string text = "The list of programs could not be saved to\n" +
                     ProfileFilePath(szProfileFile) + ":\n" + szReason +
                     ".\n\nThe list shows what the file holds.";
  MessageBeep(0);
  MessageBox(hWnd, text.c_str(), "Pelmor", MB_OK | MB_ICONEXCLAMATION);
}

// Applies the edit to the stored list and shows the stored result with the
// edited entry selected; when its entry was no longer stored, the entry now
// at the position fallback (or the last one) is selected. On failure, shows
// why.
static void Edit(HWND hWnd, LISTEDIT &edit, int fallback) {
  if (!EditStoredList(&edit)) {
    SaveFailed(hWnd);
    return;
  }
  // When the window showed the list as stored, the edit is made to the
  // window's list the same way, so the entries it leaves in place keep
  // their icons, and a new or moved entry gets its icon afresh.
  HWND hList = GetDlgItem(hWnd, ID_PROGRAM_LIST);
  if (edit.changed && !bSuggested && ListEntries(hList) == edit.before &&
      edit.kind != LISTEDIT_ADD_FIRST) {
    // Add and To Top: the entry as stored, at its new position.
    const char *szProg =
        edit.kind == LISTEDIT_DELETE ? "" : edit.result[edit.position].c_str();
    switch (edit.kind) {
    case LISTEDIT_ADD: {
      LRESULT p =
          SendMessage(hList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(szProg));
      SendMessage(hList, LB_SETITEMDATA, p, 0);
      break;
    }
    case LISTEDIT_DELETE:
      SendMessage(hList, LB_DELETESTRING, edit.from, 0);
      break;
    case LISTEDIT_TO_TOP:
      SendMessage(hList, LB_DELETESTRING, edit.from, 0);
      SendMessage(hList, LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(szProg));
      SendMessage(hList, LB_SETITEMDATA, 0, 0);
      break;
    }
  }
  long n = static_cast<long>(edit.result.size());
  long select = edit.position >= 0 ? edit.position : fallback;
  if (select >= n)
    select = n - 1;
  ShowProgramList(hWnd, edit.result, static_cast<int>(select));
  SelChange(hWnd);
  SetButtons(hWnd);
}

// Only a document with an extension (more than the dot) has a section; one
// whose name the profile cannot hold (a ']' or a line break) has none.
static bool HasSection() {
  return strlen(szExt) >= 2 && !strpbrk(szExt, "]\r\n");
}

// A program text with a line break cannot be stored: refused like a program
// already listed, so the list never holds what the file cannot.
static bool Storable(const char *szProg) { return !strpbrk(szProg, "\r\n"); }

void AddProgram(HWND hWnd) {
  HWND hList = GetDlgItem(hWnd, ID_PROGRAM_LIST);
  int nLen = GetWindowTextLength(GetDlgItem(hWnd, ID_PROGRAM));
  if (nLen > 0 && HasSection()) {
    std::vector<char> szProg(nLen + 1);
    GetDlgItemText(hWnd, ID_PROGRAM, szProg.data(), nLen + 1);
    // Refused when the window shows an equal entry of the stored list
    // (letter case ignored): on this platform /usr/bin/vi is not
    // /usr/bin/vim. Suggestions are no stored entries: the selected one is
    // what Add stores.
    if (Storable(szProg.data()) &&
        (bSuggested ||
         SendMessage(hList, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                     reinterpret_cast<LPARAM>(szProg.data())) == LB_ERR)) {
      LISTEDIT edit;
      edit.kind = bSuggested ? LISTEDIT_ADD_FIRST : LISTEDIT_ADD;
      edit.text = szProg.data();
      Edit(hWnd, edit, -1);
    }
  }
  FocusList(hWnd);
}

void DeleteProgram(HWND hWnd) {
  HWND hList = GetDlgItem(hWnd, ID_PROGRAM_LIST);
  LISTEDIT edit;
  edit.kind = LISTEDIT_DELETE;
  int s = SelectedEntry(hList, &edit.text, &edit.occurrence);
  // The entry that follows the deleted one takes its place, else the new
  // last entry is selected.
  if (s != -1 && !bSuggested)
    Edit(hWnd, edit, s);
  FocusList(hWnd);
}

void MoveProgramToTop(HWND hWnd) {
  HWND hList = GetDlgItem(hWnd, ID_PROGRAM_LIST);
  LISTEDIT edit;
  edit.kind = LISTEDIT_TO_TOP;
  int s = SelectedEntry(hList, &edit.text, &edit.occurrence);
  if (bSuggested) {
    // The selected suggestion, whichever it is, becomes the first entry.
    if (s != -1 && HasSection() && Storable(edit.text.c_str())) {
      edit.kind = LISTEDIT_ADD_FIRST;
      Edit(hWnd, edit, 0);
    }
  } else if (s > 0) {
    Edit(hWnd, edit, s);
  }
  FocusList(hWnd);
}
