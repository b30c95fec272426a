// Pelmor's main module: control identifiers, globals and the launcher
// functions, shared by every file of the module.
#pragma once

#include "win.h"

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

// Association profile.
void LoadProgramList(HWND hWnd);
void WriteProfile(HWND hWnd);

// Document selection.
void ExtensionOf(const char *szPath, char *szExtOut);
void SetDocument(HWND hWnd, const char *szDoc);
void SelChange(HWND hWnd);
void SetButtons(HWND hWnd);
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
