// The utility module: small helpers over the window layer, grouped by what
// they serve. Each group is implemented in its own source file.
#pragma once

#include "windef.h"

// ---------------------------------------------------------------------------
// Files and the working directory (fileutil.cpp)
// ---------------------------------------------------------------------------

// 1 when the file can be found (a bare name also along $PATH) and opened for
// reading, otherwise 0. Nothing is left open.
int Exist(LPCSTR szFile);

// Makes the folder that holds the file the working directory. Returns 0 when
// the file cannot be found (nothing changes), 1 when it was found, whether or
// not the change of directory succeeded.
int SetCwdFromFile(LPCSTR szFile);

// ---------------------------------------------------------------------------
// Typed values in private profile files (profval.cpp)
// ---------------------------------------------------------------------------
// Values are stored as decimal text, always in the C locale's notation. The
// readers pass their default through the same text form, so a missing key and
// a stored value are parsed alike.

// Reads "R G B"; the result is a palette-relative colour (flag byte 0x02)
// built from the low 8 bits of each number. Components not parsed are 0.
COLORREF GetPrivateProfileRGB(LPCSTR szSection, LPCSTR szEntry,
                              COLORREF Default, LPCSTR szFileName);
// Writes the colour as "R G B"; the flag byte is ignored. Returns the profile
// write's result: non-zero when stored, 0 when not.
int WritePrivateProfileRGB(LPCSTR szSection, LPCSTR szEntry, COLORREF Col,
                           LPCSTR szFileName);

// Reads a real; the default goes through "%lg" text (6 significant digits).
double GetPrivateProfileDbl(LPCSTR szSection, LPCSTR szEntry, double Default,
                            LPCSTR szFileName);
// Writes a signed 16-bit integer (only the low 16 bits of Val count).
int WritePrivateProfileInt(LPCSTR szSection, LPCSTR szEntry, int Val,
                           LPCSTR szFileName);
// Writes a real with 6 significant digits ("%lg").
int WritePrivateProfileDbl(LPCSTR szSection, LPCSTR szEntry, double Val,
                           LPCSTR szFileName);

// ---------------------------------------------------------------------------
// The open-file dialog (getinfile.cpp)
// ---------------------------------------------------------------------------

// Lets the user choose one existing file. The file types come from the
// string resource Filter of hWnd's program, its last character being the
// delimiter. FName holds the initial name on entry and, after OK, the chosen
// file's full path (FName must hold MAX_PATH_BUF bytes). Returns 1 after OK,
// 0 on Cancel or when the string does not exist (then no dialog is shown).
int Get_In_File(HWND hWnd, UINT Filter, LPCSTR Caption, LPSTR FName);

// ---------------------------------------------------------------------------
// The program chooser (getprogram.cpp)
// ---------------------------------------------------------------------------

// Lets the user pick one of the desktop's programs, those registered for
// Document's type first (Document may be empty), or any file through
// "Other File…", whose file types come from the string resource Filter as
// for Get_In_File. FName holds the current program's path on entry (where
// "Other File…" starts) and, after a pick, the desktop entry's full path or
// the chosen file's (FName must hold MAX_PATH_BUF bytes). Returns 1 after a
// pick, 0 on Escape or Cancel or when the string does not exist (then no
// dialog is shown); FName is then unchanged.
int Get_Program(HWND hWnd, UINT Filter, LPCSTR Caption, LPCSTR Document,
                LPSTR FName);

// ---------------------------------------------------------------------------
// Dialogs (okdlg.cpp)
// ---------------------------------------------------------------------------

// The procedure of a dialog whose only action is to close: OK and Cancel end
// it with 0.
BOOL OKDLGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
