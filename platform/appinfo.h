// The desktop's programs: those registered for a document's content type,
// and the names the desktop gives programs.
#pragma once

#include "windef.h"

#include <string>
#include <vector>

// The desktop's programs for a document, as the full paths of their desktop
// entries: the desktop's default for the document's content type (guessed
// from its name and its content) first, then the recommended ones, then the
// others registered for the type, none twice. Empty when there are none.
std::vector<std::string> GetDocumentPrograms(LPCSTR lpszDocument);

// The name a list shows for a program text: a desktop entry's Name in the
// user's language; a plain executable's file name; for a program with
// arguments, the program's file name and its arguments. Copies at most
// cch - 1 bytes and a terminator, never splitting a UTF-8 character, and
// returns the length.
UINT GetProgramDisplayName(LPCSTR lpszProgram, LPSTR lpszName, UINT cch);
