// Placeholder until the message box lands.
#include "msgbox.h"

int MessageBox(HWND, LPCSTR, LPCSTR, UINT) { return IDOK; }
