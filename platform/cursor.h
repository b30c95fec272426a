// Cursors: the arrow and the wait cursor.
#pragma once

#include "windef.h"

constexpr UINT IDC_ARROW = 32512;
constexpr UINT IDC_WAIT = 32514;

// The system cursors are named by number; the handle stands for the number.
HCURSOR LoadCursor(HINSTANCE hInstance, UINT uCursorId);
// Shows the cursor over all of the program's windows and returns the one it
// replaces.
HCURSOR SetCursor(HCURSOR hCursor);
