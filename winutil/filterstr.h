// The filter strings of the open-file dialog, as the string table holds them.
#pragma once

#include "windef.h"

// Turns a filter string of cbString bytes, written as one line whose last
// character is its delimiter ("All Files|*.*|"), into description/pattern
// pairs, each ended by a NUL and the whole closed by a second NUL: every
// delimiter becomes a NUL. The buffer must hold cbString + 1 bytes, the
// string's own terminator included.
void FilterToPairs(LPSTR szFilter, UINT cbString);

// Loads the filter string Filter of hWnd's instance into szFilter (cbFilter
// bytes) as description/pattern pairs. 0 when the string table has no such
// string; then no dialog can be offered.
UINT LoadFilterPairs(HWND hWnd, UINT Filter, LPSTR szFilter, int cbFilter);
