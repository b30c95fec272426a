// Message boxes: a modal window with a text, a caption and an OK button.
#pragma once

#include "dialog.h"

constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_ICONSTOP = 0x00000010;
constexpr UINT MB_ICONEXCLAMATION = 0x00000030;
constexpr UINT MB_ICONINFORMATION = 0x00000040;

// Shows the box owned by hWnd (disabled meanwhile) until the user closes it;
// returns the identifier of the button that closed it (IDOK).
int MessageBox(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType);
