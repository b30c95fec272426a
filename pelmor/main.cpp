// Main's statics, the globals that start-up fills, and the message loop.
#include "pelmor.h"
#include "winclass.h"

HINSTANCE Main::hInstance = nullptr;
HINSTANCE Main::hPrevInstance = nullptr;
int Main::nCmdShow = 0;
char CmdLineFile[MAX_PATH_BUF];
HBRUSH hbrBack = nullptr;

int Main::MessageLoop(HWND hWnd) {
  HACCEL hAccel = LoadAccelerators(Main::hInstance, "Pelmor");
  MSG msg;
  while (GetMessage(&msg, nullptr, 0, 0)) {
    if (TranslateAccelerator(hWnd, hAccel, &msg))
      continue;
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  return static_cast<int>(msg.wParam);
}
