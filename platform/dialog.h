// Modal dialog boxes built from the program's dialog templates.
#pragma once

#include "window.h"

#include <cstddef>

// The command identifiers every dialog knows: Return presses the default
// push button (IDOK when there is none), Escape and Close mean IDCANCEL.
#ifndef IDOK
#define IDOK 1
#define IDCANCEL 2
#endif

constexpr DWORD DS_MODALFRAME = 0x0080;

// A dialog procedure returns TRUE for a message it handled; for FALSE the
// dialog's own default handling applies. For WM_INITDIALOG, TRUE asks the
// dialog to put the focus on its first control with a tab stop.
using DLGPROC = BOOL (*)(HWND, UINT, WPARAM, LPARAM);

// One control of a template. Positions and sizes are dialog units: a
// horizontal unit is a quarter of the average width of the system font's
// letters, a vertical unit an eighth of its character height.
struct DialogItemTemplate {
  const char *className; // a built-in class: "button", "static", ...
  const char *text;      // for an SS_ICON static: the icon's name
  DWORD style;
  int id;
  int x, y, cx, cy;
};

// A dialog: x and y place its client area relative to the owner's client
// area, cx and cy are the client area's size; all in dialog units. The
// controls are created in template order, which is also their tab order.
struct DialogTemplate {
  const char *name; // upper case; asked for in any case
  DWORD style;
  int x, y, cx, cy;
  const char *caption;
  const DialogItemTemplate *items;
  std::size_t itemCount;
};

// Defined by the program's resource module.
extern const DialogTemplate kProgramDialogs[];
extern const std::size_t kProgramDialogCount;

// The template of that name, found without regard to letter case; nullptr
// when the program has none.
const DialogTemplate *FindDialogTemplate(HINSTANCE hInstance, LPCSTR name);

// Builds the dialog from the template, sends WM_INITDIALOG to lpDialogFunc,
// disables the owner and runs its own message loop until EndDialog; then
// enables the owner again, destroys the dialog and returns EndDialog's
// result. -1 at once, without a dialog, when the template does not exist.
int DialogBox(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hWndOwner,
              DLGPROC lpDialogFunc);
// Ends the dialog with that result once control is back in its loop. FALSE
// when hDlg is not a running dialog.
BOOL EndDialog(HWND hDlg, int nResult);
