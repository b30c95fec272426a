// Pelmor's main module: control identifiers, globals and the launcher
// functions, shared by every file of the module.
#pragma once

#include "win.h"

#include <string>
#include <vector>

// Control identifiers of the main window.
#define ID_PROGRAM 102
#define ID_ADD 104
#define ID_DELETE 105
#define ID_DOCUMENT 106
#define ID_PROGRAM_LIST 107
#define ID_TO_TOP 110
#define ID_ABOUT 111
#define ID_APP_ICON 112
#define ID_MINIMIZE 113
#define ID_BROWSE_DOCUMENT 200
#define ID_BROWSE_PROGRAM 201
#define ID_HELP 998
#ifndef IDOK
#define IDOK 1
#define IDCANCEL 2
#endif

// The string resources of the open-file dialog's filters.
#define IDS_FILTER_PROGRAMS 177
#define IDS_FILTER_DOCUMENTS 178

// An extension is its dot and at most four characters; a character of UTF-8
// text takes up to four bytes.
#define EXT_CHARS 4
#define EXT_BUF (1 + EXT_CHARS * 4 + 1)

extern char szProfileFile[11];
extern char szExt[EXT_BUF];
// TRUE while the list shows the desktop's programs for the document instead
// of the stored list, which is empty: suggestions, none of them stored.
extern BOOL bSuggested;

// Association profile.
std::vector<std::string> ReadProgramList();
void LoadProgramList(HWND hWnd);

// One edit of the current extension's list, naming its entry by text.
// LISTEDIT_ADD_FIRST stores a program as the first entry: an equal entry
// (letter case ignored) moves to the top, else the program is put there.
enum { LISTEDIT_ADD, LISTEDIT_DELETE, LISTEDIT_TO_TOP, LISTEDIT_ADD_FIRST };
struct LISTEDIT {
  int kind;
  std::string text;    // the entry as the window shows it, or the program
  long occurrence = 0; // Delete, To Top: which of the window's entries of
                       // that text, counted from 0
  // Results:
  BOOL changed = FALSE; // the list was changed
  long position = -1;   // Add: the new or equal entry; Delete: where the
                        // removed entry stood; To Top, Add First: 0; -1: not
                        // stored
  long from = -1;       // Delete, To Top: where the entry stood before
  std::vector<std::string> before; // the list as stored before the edit
  std::vector<std::string> result; // the list as stored afterwards
};
// Applies the edit to a list by the rules of profile.cpp. FALSE when
// Delete or To Top finds no entry of that text.
BOOL ApplyListEdit(std::vector<std::string> &list, LISTEDIT *edit);
// Applies the edit to the list as stored, inside the store's write lock.
// 0 when the profile could not be read or written (the last error says why).
BOOL EditStoredList(LISTEDIT *edit);

// Document selection.
void ExtensionOf(const char *szPath, char *szExtOut);
void SetDocument(HWND hWnd, const char *szDoc);
void SelChange(HWND hWnd);
void SetButtons(HWND hWnd);
// The texts of the list box's entries.
std::vector<std::string> ListEntries(HWND hList);
// Makes the program list show the stored list with position sel selected
// (-1: none); entries that are already shown keep their icons. An empty list
// shows the desktop's suggestions instead, the first one selected unless sel
// is -1.
void ShowProgramList(HWND hWnd, const std::vector<std::string> &list, int sel);
// The desktop's programs for the document, looked up once per document.
const std::vector<std::string> &DocumentSuggestions(const char *szDoc);
// Shows the stored list again. The selection stays on the same entry (by
// text and occurrence) where it still exists; otherwise it goes to the entry
// now at the old position, or the last one. Without a selection, none is
// made while the program field holds a program (a browsed one), entry 0
// otherwise. An empty stored list shows the suggestions, as SetDocument does.
void ShowStoredList(HWND hWnd);
LRESULT ProgramListNotify(HWND hWnd, UINT wCode, WPARAM wParam, LPARAM lParam);

// Program list editing.
void AddProgram(HWND hWnd);
void DeleteProgram(HWND hWnd);
void MoveProgramToTop(HWND hWnd);

// Launch.
void LaunchProgram(HWND hWnd);
void CancelLaunch(HWND hWnd);
void ToggleMinimize(HWND hWnd);

// Browsing.
void BrowseDocument(HWND hWnd);
void BrowseProgram(HWND hWnd);
