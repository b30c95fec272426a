// The main window's layout: a pure computation over the system font's
// metrics and the system metrics.
#pragma once

#include "win.h"

struct ControlSpec {
  const char *lpszClass;
  const char *lpszText;
  DWORD dwStyle;
  int id;
  int x, y, cx, cy; // in layout units
};

constexpr int kMainControlCount = 16;
// The sixteen controls in creation order.
extern const ControlSpec kMainControls[kMainControlCount];

struct Placement {
  int x, y, cx, cy;
};

struct MainLayout {
  double dWc; // horizontal unit: a quarter of the average character width
  double dHc; // vertical unit: an eighth of the character height
  int cxWindow;
  int cyWindow;
  Placement controls[kMainControlCount];
};

MainLayout ComputeMainLayout(int tmHeight, int tmAveCharWidth, int cyMenu,
                             int cyCaption, int cyBorder);
// The top-left corner that centres a window on the screen, with 16-bit
// integer division and no clamping.
POINT CenterWindowOrigin(int cxScreen, int cyScreen, int cxWindow,
                         int cyWindow);
// Whether the Minimize box starts checked for this show state.
int MinimizeCheckState(int nCmdShow);
