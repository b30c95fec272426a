// The program chooser: a common dialog listing the desktop's applications.
#pragma once

#include "windef.h"

struct CHOOSEPROGRAM {
  HWND hwndOwner;
  // The programs registered for this document's type are listed first; may
  // be null or empty.
  LPCSTR lpstrDocument;
  // The filter pairs of the open-file dialog that "Other File…" opens, as
  // OPENFILENAME's lpstrFilter.
  LPCSTR lpstrFilter;
  // In: the current program text (the open-file dialog starts from it).
  // Out: the chosen program: a desktop entry's full path, or the executable
  // chosen with "Other File…". nMaxFile is the buffer's size in bytes.
  LPSTR lpstrFile;
  DWORD nMaxFile;
  LPCSTR lpstrTitle; // null: "Select Program"
};

// Shows the modal chooser. Non-zero when the user picked a program; zero on
// Escape or Cancel, or when the choice does not fit nMaxFile (lpstrFile is
// then unchanged).
BOOL ChooseProgram(CHOOSEPROGRAM *lpcp);
