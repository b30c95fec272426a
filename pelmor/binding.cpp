// Window object binding: the window's first extra slot holds its object.
#include "winclass.h"

Window *GetPointer(HWND hWnd) {
  return reinterpret_cast<Window *>(GetWindowLongPtr(hWnd, 0));
}

void SetPointer(HWND hWnd, Window *pWindow) {
  SetWindowLongPtr(hWnd, 0, reinterpret_cast<LONG_PTR>(pWindow));
}

LRESULT WNDPROC(HWND hWnd, UINT iMessage, WPARAM wParam, LPARAM lParam) {
  Window *pWindow = GetPointer(hWnd);
  if (pWindow)
    return pWindow->WndProc(iMessage, wParam, lParam);
  if (iMessage == WM_CREATE) {
    auto *lpcs = reinterpret_cast<CREATESTRUCT *>(lParam);
    pWindow = static_cast<Window *>(lpcs->lpCreateParams);
    SetPointer(hWnd, pWindow);
    // The object has its handle from here on, so whatever it passes to
    // default processing while CreateWindow still runs names its window.
    pWindow->hWnd = hWnd;
    return pWindow->WndProc(WM_CREATE, wParam, lParam);
  }
  return DefWindowProc(hWnd, iMessage, wParam, lParam);
}
