// The main window: class registration, construction of the window and its
// sixteen controls in units of the system font, and the destructor.
#include "layout.h"
#include "pelmor.h"
#include "winclass.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

char MainWindow::szClassName[14] = "Pelmor";
char MainWindow::szWindowCaption[7] = "Pelmor";

void MainWindow::Register() {
  WNDCLASS wndclass;
  wndclass.style = CS_HREDRAW | CS_VREDRAW;
  wndclass.lpfnWndProc = ::WNDPROC;
  wndclass.cbClsExtra = 0;
  wndclass.cbWndExtra = sizeof(Window *);
  wndclass.hInstance = Main::hInstance;
  wndclass.hIcon = LoadIcon(Main::hInstance, "Pelmor");
  wndclass.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wndclass.hbrBackground = hbrBack;
  wndclass.lpszMenuName = nullptr;
  wndclass.lpszClassName = szClassName;
  if (!RegisterClass(&wndclass)) {
    MessageBeep(0);
    fprintf(stderr, "pelmor: cannot register the window class \"%s\"\n",
            szClassName);
    exit(EXIT_FAILURE);
  }
}

// Writes one value of the diagnostic file unless it holds that value
// already; FALSE when the write failed.
static BOOL RecordDebugValue(const char *szKey, const char *szValue) {
  char szStored[64];
  GetPrivateProfileString("Pelmor", szKey, "", szStored, sizeof szStored,
                          "debug.txt");
  if (strcmp(szStored, szValue) == 0)
    return TRUE;
  return WritePrivateProfileString("Pelmor", szKey, szValue, "debug.txt");
}

static HWND CreateControl(HWND hWnd, const ControlSpec &c, const Placement &p) {
  return CreateWindow(c.lpszClass, c.lpszText, c.dwStyle, p.x, p.y, p.cx, p.cy,
                      hWnd, ControlIdToMenu(c.id), Main::hInstance, nullptr);
}

MainWindow::MainWindow() {
  hiDos = LoadIcon(Main::hInstance, "xdos");
  hiWin = LoadIcon(Main::hInstance, "xwin");
  hiNotFound = LoadIcon(Main::hInstance, "xnotfnd");

  hWnd = CreateWindow(szClassName, szWindowCaption,
                      WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
                      CW_USEDEFAULT, CW_USEDEFAULT, 0, 0, nullptr, nullptr,
                      Main::hInstance, this);
  if (!hWnd) {
    MessageBeep(0xFFFF);
    MessageBeep(0xFFFF);
    fprintf(stderr, "pelmor: cannot create the main window\n");
    exit(EXIT_FAILURE);
  }
  Ctl3dSubclassDlg(hWnd, CTL3D_ALL);

  HDC hdc = GetDC(hWnd);
  TEXTMETRIC tm;
  GetTextMetrics(hdc, &tm);
  dHc = tm.tmHeight / 8.0;
  dWc = tm.tmAveCharWidth / 4.0;
  // The font's metrics, for diagnosis. A value already recorded is not
  // written again: each write is flushed to disk, which a start should not
  // wait for when nothing changed. The first write that fails has said why
  // on standard error; the others would only say it again.
  char szBuffer[64];
  snprintf(szBuffer, sizeof szBuffer, "%d", tm.tmHeight);
  if (RecordDebugValue("tmHeight", szBuffer)) {
    snprintf(szBuffer, sizeof szBuffer, "%d", tm.tmAveCharWidth);
    if (RecordDebugValue("tmAveCharWidth", szBuffer)) {
      snprintf(szBuffer, sizeof szBuffer, "%lf,%lf", dHc, dWc);
      RecordDebugValue("dHc,dWc", szBuffer);
    }
  }
  ReleaseDC(hWnd, hdc);

  MainLayout layout = ComputeMainLayout(
      tm.tmHeight, tm.tmAveCharWidth, GetSystemMetrics(SM_CYMENU),
      GetSystemMetrics(SM_CYCAPTION), GetSystemMetrics(SM_CYBORDER));
  MoveWindow(hWnd, 100, 100, layout.cxWindow, layout.cyWindow, FALSE);

  // Rows 1 to 11, the Minimize box's state, then rows 12 to 16.
  HWND hControls[kMainControlCount];
  for (int i = 0; i < 11; i++)
    hControls[i] = CreateControl(hWnd, kMainControls[i], layout.controls[i]);
  CheckDlgButton(hWnd, ID_MINIMIZE, MinimizeCheckState(Main::nCmdShow));
  for (int i = 11; i < kMainControlCount; i++)
    hControls[i] = CreateControl(hWnd, kMainControls[i], layout.controls[i]);
  hDocumentWindow = hControls[2];
  hProgramWindow = hControls[5];
  hListWindow = hControls[15];

  RECT rc;
  GetWindowRect(hWnd, &rc);
  int W = rc.right - rc.left, H = rc.bottom - rc.top;
  POINT origin = CenterWindowOrigin(GetSystemMetrics(SM_CXSCREEN),
                                    GetSystemMetrics(SM_CYSCREEN), W, H);
  MoveWindow(hWnd, origin.x, origin.y, W, H, FALSE);

  SetDocument(hWnd, CmdLineFile);
  DragAcceptFiles(hWnd, TRUE);
  Ctl3dSubclassDlg(hWnd, CTL3D_ALL);
  Show(Main::nCmdShow);
  Update();
  SetFocus(hListWindow);
}

MainWindow::~MainWindow() {
  DestroyIcon(hiDos);
  DestroyIcon(hiWin);
  DestroyIcon(hiNotFound);
}
