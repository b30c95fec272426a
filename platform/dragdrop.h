// Files dropped onto a window: WM_DROPFILES with a drop handle that holds
// the absolute paths of the dropped local files, in order.
#pragma once

#include "windef.h"

void DragAcceptFiles(HWND hwnd, BOOL fAccept);
// With iFile 0xFFFFFFFF: the number of files. Otherwise copies file iFile
// (at most cch - 1 bytes and a terminator) and returns its length; with a
// null buffer, returns the length the name needs.
UINT DragQueryFile(HDROP hDrop, UINT iFile, LPSTR lpszFile, UINT cch);
void DragFinish(HDROP hDrop);
