// Icons: the program's own, loaded by name, and those of other programs.
#pragma once

#include "windef.h"

// Finds the icon resource by name, without regard to letter case; 0 when the
// program has no icon of that name.
HICON LoadIcon(HINSTANCE hInstance, LPCSTR lpszIconName);
BOOL DestroyIcon(HICON hIcon);

// The first icon of a program: a desktop entry's icon, a .ico file's first
// image, or the icon of the desktop entry that starts an executable. The name
// is read as WinExec reads a program text. 1 for a program that starts in a
// terminal (a console program) and for any other existing file that is not a
// program; 0 for a windowing program without an icon of its own (an entry
// without Icon, or a windowing executable that no entry starts).
HICON ExtractIcon(HINSTANCE hInst, LPCSTR lpszExeFileName, UINT nIconIndex);
