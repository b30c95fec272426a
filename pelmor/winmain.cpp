// Start-up and shutdown.
#include "pelmor.h"
#include "winclass.h"

#include <cstdio>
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
  // A name that is no readable file leaves the window without a document;
  // one line says why.
  OFSTRUCT OfStruct;
  if (lpszCmdLine[0]) {
    if (OpenFile(lpszCmdLine, &OfStruct, OF_EXIST) >= 0) {
      strcpy(CmdLineFile, OfStruct.szPathName);
    } else {
      char szReason[256];
      if (!FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, OfStruct.nErrCode,
                         0, szReason, sizeof szReason, nullptr))
        strcpy(szReason, "not a readable file");
      fprintf(stderr, "pelmor: cannot open the document %s: %s\n", lpszCmdLine,
              szReason);
    }
  }

  MainWindow MainWnd;
  int iRet = Main::MessageLoop(MainWnd.GetHandle());
  if (hDLL)
    FreeLibrary(hDLL);
  DeleteObject(hbrBack);
  // The class's icon goes with the class, now that its window is gone.
  WNDCLASS wc;
  if (GetClassInfo(hInstance, MainWindow::szClassName, &wc) &&
      UnregisterClass(MainWindow::szClassName, hInstance))
    DestroyIcon(wc.hIcon);
  Ctl3dUnregister(hInstance);
  return iRet;
}
