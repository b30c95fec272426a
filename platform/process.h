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
// standard error naming lpszCmdLine and the reason; the last error then says
// why. A program that needs a terminal starts inside one, as
// "TERMINAL -e PROGRAM [ITS ARGUMENTS] DOCUMENT".
UINT WinExec(LPCSTR lpszCmdLine, LPCSTR lpszProgram, LPCSTR lpszDocument,
             UINT nCmdShow);

// The file WinExec would start for a program text: the text itself when it
// names an existing file (a desktop entry included), else its first word,
// found along $PATH when it has no '/'. Copies the path (at most cch - 1 bytes
// and a terminator) and returns its length; 0 when the text names no program
// that exists.
UINT GetProgramPath(LPCSTR lpszProgram, LPSTR lpszPath, UINT cch);
