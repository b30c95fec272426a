// The main window's controls in layout units, and their conversion to
// pixels: each coordinate and size is truncated toward zero by itself.
#include "layout.h"
#include "pelmor.h"

#define WS_CV (WS_CHILD | WS_VISIBLE)

// The document and program fields cut a long path in the middle, so that
// its file name stays visible; the whole text is in the tooltip.

const ControlSpec kMainControls[kMainControlCount] = {
    {"static", "", WS_CV | SS_GRAYRECT, -1, 8, 7, 224, 25},
    {"borbtn", " ", WS_CV | BS_PUSHBUTTON, ID_BROWSE_DOCUMENT, 13, 13, 13, 13},
    {"static", "text", WS_CV | SS_LEFT | SS_PATHELLIPSIS, ID_DOCUMENT, 32, 16,
     196, 8},
    {"static", "", WS_CV | SS_GRAYRECT, -1, 8, 37, 224, 25},
    {"borbtn", " ", WS_CV | BS_PUSHBUTTON, ID_BROWSE_PROGRAM, 13, 43, 13, 13},
    {"static", "text", WS_CV | SS_LEFT | SS_PATHELLIPSIS, ID_PROGRAM, 32, 46,
     196, 8},
    {"static", "Pelmor", WS_CV | SS_ICON, ID_APP_ICON, 192, 77, 14, 14},
    {"button", "&Add", WS_CV | BS_PUSHBUTTON | BS_LEFTTEXT, ID_ADD, 10, 69, 41,
     13},
    {"button", "Dele&te", WS_CV | BS_PUSHBUTTON | BS_LEFTTEXT, ID_DELETE, 64,
     69, 41, 13},
    {"button", "To To&p", WS_CV | BS_PUSHBUTTON | BS_LEFTTEXT, ID_TO_TOP, 118,
     69, 41, 13},
    {"button", "&Minimize", WS_CV | BS_CHECKBOX, ID_MINIMIZE, 177, 97, 51, 14},
    {"button", "&OK", WS_CV | BS_DEFPUSHBUTTON | BS_LEFTTEXT, IDOK, 177, 116,
     51, 14},
    {"button", "A&bout...", WS_CV | BS_PUSHBUTTON | BS_LEFTTEXT, ID_ABOUT, 177,
     136, 51, 14},
    {"button", "&Cancel", WS_CV | BS_PUSHBUTTON | BS_LEFTTEXT, IDCANCEL, 177,
     156, 51, 14},
    {"button", "&Help", WS_CV | BS_PUSHBUTTON | BS_LEFTTEXT, ID_HELP, 177, 185,
     51, 14},
    {"LISTBOX", "",
     WS_CV | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_OWNERDRAWFIXED |
         LBS_HASSTRINGS,
     ID_PROGRAM_LIST, 9, 88, 152, 119},
};

static int Units(int k, double unit) {
  return static_cast<short>(static_cast<int>(k * unit));
}

MainLayout ComputeMainLayout(int tmHeight, int tmAveCharWidth, int cyMenu,
                             int cyCaption, int cyBorder) {
  MainLayout l{};
  l.dHc = tmHeight / 8.0;
  l.dWc = tmAveCharWidth / 4.0;
  l.cxWindow = Units(239, l.dWc);
  // The height of a menu bar counts although the window has none.
  l.cyWindow = static_cast<short>(
      static_cast<int>(cyMenu + 210 * l.dHc + cyCaption + 2 * cyBorder));
  for (int i = 0; i < kMainControlCount; i++) {
    const ControlSpec &c = kMainControls[i];
    l.controls[i] = Placement{Units(c.x, l.dWc), Units(c.y, l.dHc),
                              Units(c.cx, l.dWc), Units(c.cy, l.dHc)};
  }
  return l;
}

POINT CenterWindowOrigin(int cxScreen, int cyScreen, int cxWindow,
                         int cyWindow) {
  auto half = [](int v) { return static_cast<short>(v) / 2; };
  return POINT{half(cxScreen) - half(cxWindow),
               half(cyScreen) - half(cyWindow)};
}

int MinimizeCheckState(int nCmdShow) {
  return nCmdShow == SW_SHOWMINIMIZED || nCmdShow == SW_SHOWMINNOACTIVE ||
                 nCmdShow == SW_MINIMIZE
             ? 1
             : 0;
}
