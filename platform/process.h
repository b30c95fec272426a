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
// without expansion; a desktop entry starts its Exec line. A program that
// needs a terminal (see terminal.h) starts inside one, as
// "TERMINAL -e PROGRAM [ITS ARGUMENTS] DOCUMENT". Returns a value greater
// than 31 on success. On failure it returns a value below 32 (0 out of
// memory, 2 not found, 5 access denied, 11 anything else), writes one line
// on standard error naming lpszCmdLine and the reason, and sets the last
// error: the system's number (ENOENT, EACCES, ENOEXEC, EINVAL for quotes that
// do not close, ...), ERROR_BAD_DESKTOP_ENTRY for a desktop entry that is
// broken or names no installed program, or ERROR_NO_TERMINAL.
UINT WinExec(LPCSTR lpszCmdLine, LPCSTR lpszProgram, LPCSTR lpszDocument,
             UINT nCmdShow);

// The file WinExec would start for a program text: the text itself when it
// names an existing file (a desktop entry included), else its first word,
// found along $PATH when it has no '/'. Copies the path and a terminator and
// returns the path's length; 0 when the text names no program that exists.
// A path that does not fit in cch bytes is not copied (lpszPath gets an
// empty text) and the length returned is cch or more.
UINT GetProgramPath(LPCSTR lpszProgram, LPSTR lpszPath, UINT cch);
