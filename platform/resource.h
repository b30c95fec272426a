// The program's resources as the layer finds them: tables that the program
// links in (resources/), looked up by number or by name without regard to
// letter case. Icons and bitmaps are Qt resources under ":/pelmor/".
#pragma once

#include "windef.h"

#include <cstddef>

struct StringTableEntry {
  UINT id;
  const char *text;
};

// Defined by the program's resource module.
extern const StringTableEntry kProgramStrings[];
extern const std::size_t kProgramStringCount;

// Copies at most cchBufferMax - 1 bytes of string id and a terminator; the
// number of bytes copied, 0 when the string does not exist.
int LoadString(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, int cchBufferMax);
