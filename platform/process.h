// Starting a program. Never through a shell: the command line is built for
// diagnostics only, the start request carries program and document apart.
#pragma once

#include "windef.h"

constexpr UINT SW_HIDE = 0;
constexpr UINT SW_SHOWNORMAL = 1;
constexpr UINT SW_SHOWMINIMIZED = 2;
constexpr UINT SW_SHOWMAXIMIZED = 3;
constexpr UINT SW_SHOW = 5;
constexpr UINT SW_MINIMIZE = 6;
constexpr UINT SW_SHOWMINNOACTIVE = 7;

// Starts lpszProgram with lpszDocument as exactly one argument (none when the
// document is empty), detached, in the current working directory. The program
// text is used whole when it names an existing file, else split into words
// without expansion; a desktop entry starts its Exec line. Returns a value
// greater than 31 on success; on failure a value below 32 and one line on
// standard error naming lpszCmdLine and the reason.
UINT WinExec(LPCSTR lpszCmdLine, LPCSTR lpszProgram, LPCSTR lpszDocument,
             UINT nCmdShow);
