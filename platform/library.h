// Libraries and the services the program loads at start-up: BWCC for the
// bitmap button class, CTL3D for the three-dimensional look, procedure
// instances for callbacks.
#pragma once

#include "windef.h"

// Loading "BWCC.DLL" (any letter case) makes the "borbtn" class exist and
// returns a handle; any other name returns 0.
HINSTANCE LoadLibrary(LPCSTR lpszLibFileName);
void FreeLibrary(HINSTANCE hLibModule);

// The Qt style gives controls their three-dimensional look: these succeed and
// change nothing.
constexpr UINT CTL3D_ALL = 0xFFFF;
BOOL Ctl3dRegister(HINSTANCE hInstance);
BOOL Ctl3dAutoSubclass(HINSTANCE hInstance);
BOOL Ctl3dSubclassDlg(HWND hwnd, UINT grbit);
BOOL Ctl3dUnregister(HINSTANCE hInstance);

// A procedure is callable as it is; its "instance" is the procedure itself.
template <typename Proc> Proc MakeProcInstance(Proc proc, HINSTANCE) {
  return proc;
}
template <typename Proc> void FreeProcInstance(Proc) {}

// The desktop's bell.
BOOL MessageBeep(UINT uType);
