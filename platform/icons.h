// Icons: the program's own, loaded by name, and those of other programs.
#pragma once

#include "windef.h"

// Finds the icon resource by name, without regard to letter case; 0 when the
// program has no icon of that name.
HICON LoadIcon(HINSTANCE hInstance, LPCSTR lpszIconName);
BOOL DestroyIcon(HICON hIcon);
