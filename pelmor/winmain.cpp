// Start-up and shutdown.
#include "pelmor.h"
#include "winclass.h"

#include <cstring>

int WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpszCmdLine,
            int nCmdShow) {
  Main::hInstance = hInstance;
  Main::hPrevInstance = hPrevInstance;
  Main::nCmdShow = nCmdShow;
  HINSTANCE hDLL = LoadLibrary("BWCC.DLL");
  Ctl3dRegister(hInstance);
  Ctl3dAutoSubclass(hInstance);
  hbrBack = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
  if (!hPrevInstance)
    MainWindow::Register();

  // The command line is used whole: no blanks trimmed, no quotes removed.
  OFSTRUCT OfStruct;
  if (lpszCmdLine[0] && OpenFile(lpszCmdLine, &OfStruct, OF_EXIST) >= 0)
    strcpy(CmdLineFile, OfStruct.szPathName);

  MainWindow MainWnd;
  int iRet = Main::MessageLoop(MainWnd.GetHandle());
  if (hDLL)
    FreeLibrary(hDLL);
  DeleteObject(hbrBack);
  Ctl3dUnregister(hInstance);
  return iRet;
}
