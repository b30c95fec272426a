// The common open-file dialog and file titles.
#pragma once

#include "windef.h"

// Flags of OPENFILENAME. The dialog never shows a read-only check box, so
// OFN_HIDEREADONLY always holds.
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;

using LPOFNHOOKPROC = UINT (*)(HWND, UINT, WPARAM, LPARAM);

struct OPENFILENAME {
  DWORD lStructSize;
  HWND hwndOwner;
  HINSTANCE hInstance;
  // Pairs of description and pattern list, each ended by a NUL, the whole
  // closed by one more NUL. Patterns in a list are separated by ';'.
  LPCSTR lpstrFilter;
  LPSTR lpstrCustomFilter; // not supported: ignored
  DWORD nMaxCustFilter;
  // 1-based; the pair selected when the dialog opens and, after OK, the pair
  // that was selected.
  DWORD nFilterIndex;
  // In: the name the file name box starts with. Out: the chosen file's full
  // path. nMaxFile is the buffer's size in bytes, terminator included.
  LPSTR lpstrFile;
  DWORD nMaxFile;
  LPSTR lpstrFileTitle; // out: the chosen file's name; may be null
  DWORD nMaxFileTitle;
  LPCSTR lpstrInitialDir; // null: the working directory
  LPCSTR lpstrTitle;      // null: "Open"
  DWORD Flags;
  WORD nFileOffset;    // out: where the name starts in lpstrFile
  WORD nFileExtension; // out: where the extension starts (after the dot)
  LPCSTR lpstrDefExt;  // not supported: ignored
  LPARAM lCustData;
  LPOFNHOOKPROC lpfnHook; // not supported: ignored
  LPCSTR lpTemplateName;  // not supported: ignored
};
using LPOPENFILENAME = OPENFILENAME *;

// Shows the modal open-file dialog owned by hwndOwner's window. Non-zero when
// the user chose a file with OK; then lpstrFile holds its full path and,
// unless OFN_NOCHANGEDIR is given, the file's folder is the working
// directory. Zero on Cancel, on a bad structure, or when the chosen path does
// not fit nMaxFile (a line on standard error says so); lpstrFile is then
// unchanged.
BOOL GetOpenFileName(LPOPENFILENAME lpofn);

// Whether a pattern list of a filter pair ("*.exe;*.com") lets the dialog
// show the file at lpszPath. Patterns match the file's name as the old
// platform matched them: letter case ignored, "*.*" matches every name, a
// pattern ending in '.' matches names without an extension. A list with
// *.exe or *.com also admits files the user may execute, and one with *.pif
// also admits desktop entries (*.desktop): these are the programs here.
BOOL FilterPatternsAdmit(LPCSTR lpszPatterns, LPCSTR lpszPath);

// The file's name without its directories, copied into lpszTitle. Returns 0
// on success; -1 when the path names no file (empty, or ending in '/', "."
// or ".."); when the buffer of cbBuf bytes is too small, the size it needs,
// terminator included, and lpszTitle is left alone.
short GetFileTitle(LPCSTR lpszFile, LPSTR lpszTitle, WORD cbBuf);
