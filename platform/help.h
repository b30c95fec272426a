// Help: WinHelp starts Pelmor's help viewer as a process of its own.
#pragma once

#include "windef.h"

constexpr UINT HELP_INDEX = 3;

// Shows the help file's index in the help viewer. A file named with ".hlp"
// stands for the installed HTML help of the same name. A missing help file is
// reported by the viewer in its own window. While the viewer this program
// started still runs, a second call raises its window instead of starting
// another.
BOOL WinHelp(HWND hwnd, LPCSTR lpszHelpFile, UINT uCommand, DWORD dwData);
