// The program's entry point, called by the layer's main().
#pragma once

#include "windef.h"

// lpszCmdLine is the program's arguments joined by single blanks.
int WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpszCmdLine,
            int nCmdShow);
