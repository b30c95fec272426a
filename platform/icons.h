// Icons: the program's own, loaded by name, and those of other programs.
#pragma once

#include "windef.h"

// Finds the icon resource by name, without regard to letter case; 0 when the
// program has no icon of that name.
HICON LoadIcon(HINSTANCE hInstance, LPCSTR lpszIconName);
BOOL DestroyIcon(HICON hIcon);

// The first icon of a program file: a desktop entry's icon, a .ico file's
// first image, or the icon of the desktop entry that starts an executable.
// 1 when the file is a program without a desktop entry (or any other
// existing file), 0 when a desktop program has no icon of its own.
HICON ExtractIcon(HINSTANCE hInst, LPCSTR lpszExeFileName, UINT nIconIndex);
