// Libraries: only BWCC is known; loading it registers its button class.
#include "library.h"
#include "wnd.h"

#include <QApplication>

#include <strings.h>

// Loads only BWCC.DLL, which registers the bitmap button class; the CTL3D calls succeed with no
// effect, and MessageBeep sounds Qt's beep.
void RegisterBorBtnClass();

HINSTANCE LoadLibrary(LPCSTR name) {
  if (!name || strcasecmp(name, "BWCC.DLL") != 0)
    return nullptr;
  RegisterBorBtnClass();
  // The static's address is a non-null handle, the same on every load.
  static int bwcc;
  return reinterpret_cast<HINSTANCE>(&bwcc);
}

void FreeLibrary(HINSTANCE) {}

BOOL Ctl3dRegister(HINSTANCE) { return TRUE; }
BOOL Ctl3dAutoSubclass(HINSTANCE) { return TRUE; }
BOOL Ctl3dSubclassDlg(HWND, UINT) { return TRUE; }
BOOL Ctl3dUnregister(HINSTANCE) { return TRUE; }

BOOL MessageBeep(UINT) {
  QApplication::beep();
  return TRUE;
}
