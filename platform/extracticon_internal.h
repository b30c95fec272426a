// Icon lookups for the layer itself (the program chooser) and hooks for
// testing them; Pelmor's own code never calls these.
#pragma once

#include "windef.h"

// The icon a desktop entry names, whether or not its program runs in a
// terminal (ExtractIcon gives a console program the console icon); 0 when it
// names none or is no application entry.
HICON ExtractDesktopEntryIcon(LPCSTR lpszEntryPath);

// How many times this process has indexed the desktop entries that start
// executables: 0 before the first lookup that needs the index, 1 after.
int ExtractIconIndexBuilds();
